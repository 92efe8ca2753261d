#pragma once

#include <QString>
#include <filesystem>

/// The path edit's text as the file system's path: its wide characters on Windows, its
/// encoded bytes elsewhere.
std::filesystem::path nativePath(const QString& text);
