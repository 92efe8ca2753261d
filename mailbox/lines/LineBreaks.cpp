// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/lines/LineBreaks.h"

#include "mailbox/lines/LineBreakSteps.h"
#include "mailbox/lines/LineBreaksForms.h"

#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Set wherever SSE2 is known at compile time, which includes every x64 build under MSVC.
#define QUILLMERE_SSE2 1
#endif

namespace mailbox {

#ifdef QUILLMERE_AVX2
const LineBreakForm& avx2LineBreaks(); // LineBreaksAvx2.cpp, built for that instruction set
#endif

namespace {

LineRun runUntilMarkedOneByOne(const char* p, const char* end, const LineMarks& marks, std::int64_t most)
{
    // A fresh run's end is p, the start of the line p is in, as runOnOneByOne expects.
    return runOnOneByOne(p, end, marks, most, LineRun{p});
}

#ifdef QUILLMERE_SSE2
/// Compares 16 bytes at a time.
class Sse2Step {
public:
    // The markers default to LF, because findBreakBy and countBreaksBy construct the step without
    // markers and never read its markers mask.
    explicit Sse2Step(char markerA = '\n', char markerB = '\n') : a_(_mm_set1_epi8(markerA)), b_(_mm_set1_epi8(markerB))
    {
    }

    static constexpr std::ptrdiff_t kBytes = 16;

    StepMasks operator()(const char* p) const
    {
        const auto bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto bits = [](auto equal) {
            // movemask gives one bit per byte, 16 in all, placed from bit 0 so that stepMasks can
            // shift them to their offset.
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(equal))};
        };
        const auto cr = _mm_cmpeq_epi8(bytes, cr_);
        const auto lf = _mm_cmpeq_epi8(bytes, lf_);
        return {bits(cr), bits(lf), bits(_mm_or_si128(cr, lf)),
                bits(_mm_or_si128(_mm_cmpeq_epi8(bytes, a_), _mm_cmpeq_epi8(bytes, b_)))};
    }

private:
    __m128i cr_ = _mm_set1_epi8('\r');
    __m128i lf_ = _mm_set1_epi8('\n');
    __m128i a_;
    __m128i b_;
};
#endif

std::vector<LineBreakForm> formsOfThisProcessor()
{
    // The plain form always comes first, so the list is never empty and lineBreaks() can take its
    // back().
    std::vector<LineBreakForm> forms{{"OneByOne", findBreakOneByOne, countBreaksOneByOne, runUntilMarkedOneByOne}};
#ifdef QUILLMERE_SSE2
    forms.push_back({"Sse2", findBreakBy<Sse2Step>, countBreaksBy<Sse2Step>, runUntilMarkedBy<Sse2Step>});
#endif
#ifdef QUILLMERE_AVX2
    __builtin_cpu_init();
    // Checked at run time: the AVX2 form is added only where the processor reports both AVX2 and
    // POPCNT, the instructions its file is built with.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"))
        forms.push_back(avx2LineBreaks());
#endif
    return forms;
}

} // namespace

std::span<const LineBreakForm> lineBreakForms()
{
    // Built once, at the first call, as a function-local static.
    static const std::vector<LineBreakForm> forms = formsOfThisProcessor();
    return forms;
}

const LineBreakForm& lineBreaks()
{
    // The forms are pushed plainest first, so the last is the widest this processor runs.
    return lineBreakForms().back();
}

} // namespace mailbox
