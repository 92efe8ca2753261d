// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows file calls of the rewrite as a test makes them fail, on a clock of the test's own
// that only the rewrite's pauses move.

#include "mailbox/rewrite/WindowsFileCalls.h"

#include <filesystem>
#include <string>
#include <vector>

/// The files of a rewrite that another program can hold.
enum HeldFile : unsigned {
    kMailbox = 1,
    kNewContent = 2, ///< the temporary file
    kOldContent = 4, ///< the backup name ReplaceFileW gives the old content
};

/// How the fake calls fail.
struct Injected {
    DWORD attributesError = 0; ///< SetFileAttributesW fails with it
    DWORD replaceError = 0;    ///< ReplaceFileW fails with it, leaving what its documentation says
    int failingMoves = 0;      ///< MoveFileExW refuses: 1 the new content's move, 2 every move
    unsigned heldFiles = 0;    ///< HeldFile bits: each call that needs one of them fails with heldError...
    DWORD heldError = ERROR_SHARING_VIOLATION;
    ULONGLONG heldForMs = 0; ///< ...for this long from the start
    /// The hold starts only once ReplaceFileW has failed, as when a scanner takes the new file
    /// between the two renames of Wine's ReplaceFileW.
    bool heldAfterReplace = false;
};

inline constexpr ULONGLONG kForever = ~ULONGLONG{0};

/// Starts the clock at 0 and makes the calls fail as told.
void inject(const Injected& failure);
/// The calls that fail as injected.
mailbox::FileCalls fakeCalls();
/// The rewrite's pauses so far, in milliseconds.
const std::vector<DWORD>& pausesMade();
/// How often ReplaceFileW has been called.
int replaceCalls();

/// A call that named files, as the fake calls were given it.
struct NamedCall {
    std::string function;            ///< "CreateFileW", "ReplaceFileW", ...
    std::vector<std::wstring> paths; ///< the names, in the order of its parameters
};
/// The calls since inject().
const std::vector<NamedCall>& namedCalls();

/// Rewrites the file, whose lines end in LF, with every line kept, putting it in place with these calls.
void rewriteWith(const std::filesystem::path& file, const mailbox::FileCalls& calls);
