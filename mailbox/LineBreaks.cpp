#include "LineBreaks.h"

#include <bit>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLMERE_SSE2 1
#endif

namespace mailbox {

namespace {

constexpr bool isBreakByte(char c)
{
    return c == '\n' || c == '\r';
}

/// Breaks in [begin, end) where a CR directly followed by LF counts once; the byte after
/// end is next (a CR at the block's end joins an LF that starts the next block).
std::int64_t countBreaks(const char* begin, const char* end)
{
    std::int64_t breaks = 0;
    const char* p = begin;
#ifdef QUILLMERE_SSE2
    // Each LF counts, and each CR whose next byte is not an LF. Matches add 1 to byte lanes,
    // which are summed before they can overflow; the loads stop one byte early so that the
    // next byte is always inside the block.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    while (end - p > 16) {
        __m128i lanes = zero;
        for (int round = 0; round < 255 && end - p > 16; ++round, p += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
            lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(here, lf), loneCr));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        breaks += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\n')
            ++breaks;
        else if (*p == '\r' && (p + 1 == end || p[1] != '\n'))
            ++breaks;
    }
    return breaks;
}

} // namespace

const char* findBreak(const char* begin, const char* end)
{
    const char* p = begin;
#ifdef QUILLMERE_SSE2
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (found != 0)
            return p + std::countr_zero(static_cast<unsigned>(found));
    }
#endif
    while (p < end && !isBreakByte(*p))
        ++p;
    return p;
}

void LineCounter::add(std::string_view block)
{
    if (block.empty())
        return;
    // A CR that ended the previous block was counted as a break of its own; an LF here makes it CR LF.
    if (last_ == '\r' && block.front() == '\n')
        --breaks_;
    breaks_ += countBreaks(block.data(), block.data() + block.size());
    last_ = block.back();
}

std::int64_t LineCounter::lines() const
{
    return breaks_ + (isBreakByte(last_) ? 0 : 1);
}

} // namespace mailbox
