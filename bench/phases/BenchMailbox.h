// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>

/// The mailbox the phases run on: one named by the user, or one generated into a fresh
/// temporary directory that goes away with this object.
class BenchMailbox {
public:
    /// Uses an existing mailbox.
    explicit BenchMailbox(std::filesystem::path existing);
    /// Generates a mailbox of about bytes bytes.
    explicit BenchMailbox(std::uint64_t bytes);
    ~BenchMailbox();
    BenchMailbox(const BenchMailbox&) = delete;
    BenchMailbox& operator=(const BenchMailbox&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::int64_t bytes() const { return bytes_; }

    /// Puts a synced copy of the mailbox at the copy's path, for a phase that rewrites it.
    void refreshCopy() const;
    const std::filesystem::path& copyPath() const { return copy_; }

private:
    std::filesystem::path directory_; ///< owned scratch directory
    std::filesystem::path path_;
    std::filesystem::path copy_;
    std::int64_t bytes_ = 0;
};
