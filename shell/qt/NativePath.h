// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <filesystem>

/// The path edit's text as the file system's path: its bytes in the file names' encoding.
std::filesystem::path nativePath(const QString& text);

/// A file system path as a widget shows it: its bytes decoded from the file names' encoding.
QString qtPath(const std::filesystem::path& path);
