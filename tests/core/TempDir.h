// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// A fresh directory for one test, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Writes the bytes to a file of that name in the directory, its folders made as needed,
    /// and returns its path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

std::string readBytes(const std::filesystem::path& file);

/// The names in a directory, sorted.
std::vector<std::string> entriesOf(const std::filesystem::path& directory);

/// Nested Thunderbird folders made in the directory, their path past 300 characters, as a mailbox
/// in archives of archives has it: past Windows' 260.
std::filesystem::path deepFolder(const std::filesystem::path& directory);
