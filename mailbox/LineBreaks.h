// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace mailbox {

// The mailbox's line-break rule: CR directly followed by LF is one break, any other CR or LF
// is a break of its own, and the text after the last break is a last line when not empty.

/// The first CR or LF in [begin, end), or end.
const char* findBreak(const char* begin, const char* end);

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

/// The whole lines from begin, at most `most` of them, that come before the first marked line
/// in [begin, end); a CR as the last byte is a break.
LineRun runUntilMarked(const char* begin, const char* end, const LineMarks& marks, std::int64_t most);

/// The forms of the search and count loops, from the plainest to the widest vectors.
enum class VectorForm { OneByOne, Sse2, Avx2 };

/// Uses the widest form the processor has, up to the one given; tests use it to cover each form.
/// Returns the form now in use.
VectorForm useVectorForm(VectorForm widest);

/// Counts lines under the rule over a file read in consecutive blocks.
class LineCounter {
public:
    void add(std::string_view block);
    std::int64_t lines() const; ///< the count for everything added so far, taken as the whole file

private:
    std::int64_t breaks_ = 0;
    char last_ = '\n'; ///< last byte added; '\n' before any, so that an empty file has no line
};

} // namespace mailbox
