// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace mailbox {

// A CR followed by LF is one break; any other CR or LF is one of its own.

constexpr bool isBreakByte(char c)
{
    return c == '\n' || c == '\r';
}

/// Whether the break byte at p is its break's last: not the CR of a CR LF. `end` bounds the bytes.
constexpr bool endsBreak(const char* p, const char* end)
{
    return *p == '\n' || p + 1 == end || p[1] != '\n';
}

/// A run of whole lines from a line start: where it ends (after the last one's break) and how
/// many lines it holds.
struct LineRun {
    const char* end;
    std::int64_t lines = 0;
    bool marked = false; ///< it stopped before a marked line
};

/// Which lines end a run: two marker bytes (neither CR nor LF), and where they count.
struct LineMarks {
    enum class Where {
        Anywhere,         ///< a line holding either byte
        FirstByteOrEmpty, ///< a line beginning with either byte, and an empty line
    };
    char a;
    char b;
    Where where;
};

/// The loops over a window of the file, in one form (LineBreaksForms.h lists them). A CR as
/// the window's last byte is a break.
struct LineBreakForm {
    const char* name;
    /// The first CR or LF in [begin, end), or end.
    const char* (*findBreak)(const char* begin, const char* end);
    /// The breaks in [begin, end).
    std::int64_t (*countBreaks)(const char* begin, const char* end);
    /// The whole lines from begin, at most `most` of them, that come before the first marked
    /// line in [begin, end).
    LineRun (*runUntilMarked)(const char* begin, const char* end, const LineMarks& marks, std::int64_t most);
};

/// The widest form the processor runs, chosen at the first call.
const LineBreakForm& lineBreaks();

} // namespace mailbox
