// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <filesystem>

/// The path edit's text as the file system's path: its wide characters on Windows, its
/// encoded bytes elsewhere.
std::filesystem::path nativePath(const QString& text);

/// A file system path as a widget shows it: from its wide characters on Windows, its decoded
/// bytes elsewhere.
QString qtPath(const std::filesystem::path& path);
