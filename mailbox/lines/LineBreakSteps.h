// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The loops of the vector forms, written once over a Step that compares one vector of bytes;
// each form's file instantiates them with its own Step and its own instruction set. Everything
// here has internal linkage, so that no form's instructions reach another form's callers.

#include "mailbox/lines/LineBreaks.h"

#include <cstddef>

namespace mailbox {
namespace {

/// Bit i for byte i of a vector, or of a 64-byte step made of several.
struct StepMasks {
    std::uint64_t cr;
    std::uint64_t lf;
    std::uint64_t breakBytes; ///< CR or LF, compared as one
    std::uint64_t markers;    ///< either marker byte
};

// Bit tricks, through the compiler's builtins: a std:: template instantiated in two instruction
// sets could be linked in the wrong one.

[[gnu::always_inline]] inline std::int64_t setBits(std::uint64_t mask)
{
#ifdef __POPCNT__
    return __builtin_popcountll(mask);
#else // the baseline x86-64 lacks the instruction, and the builtin would call a function
    mask -= (mask >> 1) & 0x5555555555555555;
    mask = (mask & 0x3333333333333333) + ((mask >> 2) & 0x3333333333333333);
    mask = (mask + (mask >> 4)) & 0x0f0f0f0f0f0f0f0f;
    return static_cast<std::int64_t>((mask * 0x0101010101010101) >> 56);
#endif
}

/// Each break's last byte (endsBreak): the LFs, and the CRs without an LF after them; `after`
/// is the byte after the step. Most mailboxes have no CR to look at.
[[gnu::always_inline]] inline std::uint64_t breakEnds(const StepMasks& step, const char* after)
{
    if (__builtin_expect(step.cr == 0, 1))
        return step.lf;
    const std::uint64_t lfNext = step.lf >> 1 | std::uint64_t{*after == '\n'} << 63;
    return step.lf | (step.cr & ~lfNext);
}

/// The bits below the lowest set one; all of them where none is set.
[[gnu::always_inline]] inline std::uint64_t belowLowest(std::uint64_t mask)
{
    return mask == 0 ? ~std::uint64_t{0} : (mask & (~mask + 1)) - 1;
}

/// One past the highest set bit; mask is not 0.
[[gnu::always_inline]] inline std::size_t pastHighest(std::uint64_t mask)
{
    return 64 - static_cast<std::size_t>(__builtin_clzll(mask));
}

/// The mask without its highest `count` set bits.
[[gnu::always_inline]] inline std::uint64_t withoutHighest(std::uint64_t mask, std::int64_t count)
{
    for (; count > 0; --count)
        mask &= ~(std::uint64_t{1} << (pastHighest(mask) - 1));
    return mask;
}

// The plain rule, for the bytes after the last whole step.

const char* findBreakOneByOne(const char* p, const char* end)
{
    while (p != end && !isBreakByte(*p))
        ++p;
    return p;
}

std::int64_t countBreaksOneByOne(const char* p, const char* end)
{
    std::int64_t breaks = 0;
    for (; p != end; ++p)
        breaks += isBreakByte(*p) && endsBreak(p, end);
    return breaks;
}

/// Goes on with `run`, whose end is the start of the line that p is in.
LineRun runOnOneByOne(const char* p, const char* end, const LineMarks& marks, std::int64_t most, LineRun run)
{
    const bool anywhere = marks.where == LineMarks::Where::Anywhere;
    for (; p != end && run.lines < most; ++p) {
        const bool marker = *p == marks.a || *p == marks.b;
        if (anywhere ? marker : p == run.end && (marker || isBreakByte(*p))) {
            run.marked = true;
            break;
        }
        if (isBreakByte(*p) && endsBreak(p, end)) {
            ++run.lines;
            run.end = p + 1;
        }
    }
    return run;
}

/// Takes a step's masks into the run; true when the run ends in this step.
template <LineMarks::Where where>
[[gnu::always_inline]] inline bool takeStep(LineRun& run, const char* step, const StepMasks& masks, std::int64_t most)
{
    std::uint64_t ends = breakEnds(masks, step + 64);
    std::uint64_t markers = masks.markers;
    if constexpr (where == LineMarks::Where::FirstByteOrEmpty) {
        // Only a line's first byte counts; a break byte there begins an empty line.
        const std::uint64_t lineStarts = ends << 1 | (step == run.end ? 1 : 0);
        markers = (markers | masks.breakBytes) & lineStarts;
    }
    ends &= belowLowest(markers);
    const std::int64_t found = setBits(ends);
    if (run.lines + found >= most) {
        run.end = step + pastHighest(withoutHighest(ends, run.lines + found - most));
        run.lines = most;
        return true;
    }
    if (ends != 0)
        run.end = step + pastHighest(ends);
    run.lines += found;
    run.marked = markers != 0;
    return run.marked;
}

/// The masks of the 64 bytes at p, from the Step's vectors.
template <class Step> [[gnu::always_inline]] inline StepMasks stepMasks(const Step& step, const char* p)
{
    StepMasks masks{};
    for (unsigned at = 0; at < 64; at += Step::kBytes) {
        const StepMasks part = step(p + at);
        masks.cr |= part.cr << at;
        masks.lf |= part.lf << at;
        masks.breakBytes |= part.breakBytes << at;
        masks.markers |= part.markers << at;
    }
    return masks;
}

template <class Step> const char* findBreakBy(const char* p, const char* end)
{
    const Step step;
    for (; end - p >= Step::kBytes; p += Step::kBytes)
        if (const std::uint64_t breaks = step(p).breakBytes; breaks != 0)
            return p + __builtin_ctzll(breaks);
    return findBreakOneByOne(p, end);
}

// A step that needs the byte after it runs only where that byte is inside the window.

template <class Step> std::int64_t countBreaksBy(const char* p, const char* end)
{
    const Step step;
    std::int64_t breaks = 0;
    for (; end - p > 64; p += 64)
        breaks += setBits(breakEnds(stepMasks(step, p), p + 64));
    return breaks + countBreaksOneByOne(p, end);
}

template <class Step, LineMarks::Where where>
LineRun runUntilMarkedBy(const char* p, const char* end, const LineMarks& marks, std::int64_t most)
{
    const Step step(marks.a, marks.b);
    LineRun run{p};
    for (; end - p > 64 && run.lines < most; p += 64)
        if (takeStep<where>(run, p, stepMasks(step, p), most))
            return run;
    return runOnOneByOne(p, end, marks, most, run);
}

template <class Step>
LineRun runUntilMarkedBy(const char* p, const char* end, const LineMarks& marks, std::int64_t most)
{
    return marks.where == LineMarks::Where::Anywhere
               ? runUntilMarkedBy<Step, LineMarks::Where::Anywhere>(p, end, marks, most)
               : runUntilMarkedBy<Step, LineMarks::Where::FirstByteOrEmpty>(p, end, marks, most);
}

} // namespace
} // namespace mailbox
