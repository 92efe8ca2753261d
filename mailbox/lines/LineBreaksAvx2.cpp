// SPDX-License-Identifier: GPL-3.0-or-later
// The AVX2 form, built for AVX2 and POPCNT; called only where the processor has them.
#include "mailbox/lines/LineBreakSteps.h"
#include "mailbox/lines/LineBreaksForms.h"

#include <immintrin.h>

namespace mailbox {

namespace {

/// Compares 32 bytes at a time.
class Avx2Step {
public:
    explicit Avx2Step(char markerA = '\n', char markerB = '\n')
        : a_(_mm256_set1_epi8(markerA)), b_(_mm256_set1_epi8(markerB))
    {
    }

    // Two 32-byte compares fill a 64-byte step in stepMasks, at offsets 0 and 32.
    static constexpr std::ptrdiff_t kBytes = 32;

    StepMasks operator()(const char* p) const
    {
        // An unaligned load; findBreakBy calls it only while 32 bytes remain, and the other loops
        // only while more than 64 do.
        const auto bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const auto bits = [](auto equal) {
            // Cast to 32 bits before widening, so a set top bit does not sign-extend into bits 32
            // to 63 and spill into the other half's bits in stepMasks.
            return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(equal))};
        };
        const auto cr = _mm256_cmpeq_epi8(bytes, cr_);
        const auto lf = _mm256_cmpeq_epi8(bytes, lf_);
        return {bits(cr), bits(lf), bits(_mm256_or_si256(cr, lf)),
                bits(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, a_), _mm256_cmpeq_epi8(bytes, b_)))};
    }

private:
    __m256i cr_ = _mm256_set1_epi8('\r');
    __m256i lf_ = _mm256_set1_epi8('\n');
    __m256i a_;
    __m256i b_;
};

// Instantiates the shared loops in this file, built for AVX2, so that code with these instructions
// stays here.
constexpr LineBreakForm kAvx2{"Avx2", findBreakBy<Avx2Step>, countBreaksBy<Avx2Step>, runUntilMarkedBy<Avx2Step>};

} // namespace

const LineBreakForm& avx2LineBreaks()
{
    return kAvx2;
}

} // namespace mailbox
