// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <sys/types.h>

/// Another process that holds an fcntl write lock on a file, as a running Thunderbird holds its
/// profile's ".parentlock", from construction until destruction. The file is created if missing.
class LockHolder {
public:
    enum class Kind {
        process,             ///< a classic lock, owned by the process (what Thunderbird takes)
        openFileDescription, ///< a lock owned by the open file description
    };

    explicit LockHolder(const std::filesystem::path& lockFile, Kind kind = Kind::process);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    /// Whether the write lock is still held, as a test that takes no lock sees it.
    bool holds() const;

private:
    std::filesystem::path lockFile_;
    pid_t child_ = -1;
    int release_ = -1; ///< closing it lets the child end
};
