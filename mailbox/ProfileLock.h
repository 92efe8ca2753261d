// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string_view>

namespace mailbox {

/// The reason given when a mail client holds the mailbox's profile.
inline constexpr std::string_view kMailClientRunning =
    "The mail client that uses this mailbox is running; close it first";

/// Whether a running mail client holds the profile that the mailbox lies in. Thunderbird keeps a
/// write lock on ".parentlock" in its profile directory on Linux, and "parent.lock" open without
/// sharing on Windows; the profile lies above "Mail/" or "ImapMail/", so every parent directory
/// of the file the path resolves to is looked at. The lock is only tested, never taken, so that
/// the client is not disturbed.
bool mailClientRunning(const std::filesystem::path& mailbox);

/// Throws cannotOpen with kMailClientRunning where mailClientRunning(mailbox); each command
/// asks before it reads the mailbox.
void refuseWhileMailClientRuns(const std::filesystem::path& mailbox);

/// Whether a running mail client holds the lock in this directory; the platform's part of the above.
bool profileLockHeld(const std::filesystem::path& directory);

} // namespace mailbox
