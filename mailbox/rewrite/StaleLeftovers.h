// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>

namespace mailbox {

/// How long a leftover must have gone unchanged before a later rewrite takes it for stale: far
/// longer than any rewrite runs, so that a file another running instance still writes is never one.
inline constexpr std::chrono::seconds kStaleLeftoverAge{std::chrono::hours{1}};

/// Removes what a crashed or powered-off rewrite of this mailbox left beside it: only regular files
/// named ".<name>.quillmere-XXXXXX" or the same with ".old", owned by this process's user, whose
/// status has not changed for at least minimumAge. Failures are ignored: it is only tidying.
void removeStaleLeftovers(const std::filesystem::path& target, std::chrono::seconds minimumAge);

} // namespace mailbox
