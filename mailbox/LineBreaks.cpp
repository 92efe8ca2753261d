// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineBreaks.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLMERE_SSE2 1
#endif

// Where GCC or clang build for x86-64, the hot loops also come in an AVX2 form, chosen at run time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUILLMERE_AVX2 1
#endif

namespace mailbox {

namespace {

constexpr bool isBreakByte(char c)
{
    return c == '\n' || c == '\r';
}

VectorForm widestSupported()
{
#ifdef QUILLMERE_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return VectorForm::Avx2;
#endif
#ifdef QUILLMERE_SSE2
    return VectorForm::Sse2;
#else
    return VectorForm::OneByOne;
#endif
}

VectorForm form = widestSupported();

/// Breaks in [p, end) where a CR directly followed by LF counts once; a CR as the last byte
/// counts as a break of its own (the next block may still make it CR LF).
std::int64_t countBreaksOneByOne(const char* p, const char* end)
{
    std::int64_t breaks = 0;
    for (; p < end; ++p) {
        if (*p == '\n')
            ++breaks;
        else if (*p == '\r' && (p + 1 == end || p[1] != '\n'))
            ++breaks;
    }
    return breaks;
}

const char* findBreakOneByOne(const char* p, const char* end)
{
    while (p < end && !isBreakByte(*p))
        ++p;
    return p;
}

LineRun runUntilMarkedOneByOne(const char* p, const char* end, const LineMarks& marks, std::int64_t most, LineRun run)
{
    const bool anywhere = marks.where == LineMarks::Where::Anywhere;
    for (; p < end && run.lines < most; ++p) {
        // run.end is always the start of the line that p is in.
        const bool marker = *p == marks.a || *p == marks.b;
        if (anywhere ? marker : p == run.end && (marker || isBreakByte(*p))) {
            run.marked = true;
            break;
        }
        if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) {
            ++run.lines;
            run.end = p + 1;
        }
    }
    return run;
}

// The vector forms: each LF counts, and each CR whose next byte is not an LF. Matches add 1 to
// byte lanes, which are summed before they can overflow; the loads stop one byte early so that
// the next byte is always inside the block.

#ifdef QUILLMERE_SSE2
std::int64_t countBreaksSse2(const char* p, const char* end)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    std::int64_t breaks = 0;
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
    return breaks + countBreaksOneByOne(p, end);
}

const char* findBreakSse2(const char* p, const char* end)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (found != 0)
            return p + std::countr_zero(static_cast<unsigned>(found));
    }
    return findBreakOneByOne(p, end);
}

/// Takes a 64-byte block's masks (bit i for byte i) of the breaks that end lines and of the
/// marker bytes into the run; true when the run ends in this block.
template <LineMarks::Where where>
bool addBlock(LineRun& run, const char* block, std::uint64_t breaks, std::uint64_t markers, std::int64_t most)
{
    if constexpr (where == LineMarks::Where::FirstByteOrEmpty) {
        // Only the bytes that begin lines count; a break byte there begins an empty line.
        const std::uint64_t lineStarts = (breaks << 1) | (block == run.end ? 1 : 0);
        markers &= lineStarts;
    }
    if (markers != 0)
        breaks &= (markers ^ (markers - 1)) >> 1; // the breaks before the first marker
    const auto found = static_cast<std::int64_t>(std::popcount(breaks));
    if (found > 0 && run.lines + found >= most) {
        for (std::int64_t beyond = run.lines + found - most; beyond > 0; --beyond)
            breaks &= ~(std::uint64_t{1} << (std::bit_width(breaks) - 1)); // drops the last break
        run.end = block + std::bit_width(breaks);
        run.lines = most;
        return true;
    }
    if (breaks != 0)
        run.end = block + std::bit_width(breaks);
    run.lines += found;
    run.marked = markers != 0;
    return run.marked;
}

/// The masks of one 16-byte part: breaks that end lines, and the marker bytes (with the break
/// bytes where empty lines are marked).
struct PartMasks {
    std::uint64_t breaks;
    std::uint64_t markers;
};

template <LineMarks::Where where> PartMasks partMasksSse2(const char* p, __m128i markA, __m128i markB)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i isLf = _mm_cmpeq_epi8(here, lf);
    const __m128i isCr = _mm_cmpeq_epi8(here, cr);
    const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), isCr);
    __m128i markers = _mm_or_si128(_mm_cmpeq_epi8(here, markA), _mm_cmpeq_epi8(here, markB));
    if constexpr (where == LineMarks::Where::FirstByteOrEmpty)
        markers = _mm_or_si128(markers, _mm_or_si128(isLf, isCr));
    return {static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(isLf, loneCr))),
            static_cast<std::uint16_t>(_mm_movemask_epi8(markers))};
}

template <LineMarks::Where where>
LineRun runUntilMarkedSse2(const char* p, const char* end, const LineMarks& marks, std::int64_t most)
{
    const __m128i markA = _mm_set1_epi8(marks.a);
    const __m128i markB = _mm_set1_epi8(marks.b);
    LineRun run{p};
    for (; end - p > 64 && run.lines < most; p += 64) {
        std::uint64_t breaks = 0;
        std::uint64_t markers = 0;
        for (int part = 0; part < 4; ++part) {
            const PartMasks masks = partMasksSse2<where>(p + 16 * part, markA, markB);
            breaks |= masks.breaks << (16 * part);
            markers |= masks.markers << (16 * part);
        }
        if (addBlock<where>(run, p, breaks, markers, most))
            return run;
    }
    return runUntilMarkedOneByOne(p, end, marks, most, run);
}
#endif

#ifdef QUILLMERE_AVX2
// The AVX2 forms take 64 bytes a step, and look at the byte after a CR only in the steps that
// hold one: mailboxes written with LF breaks have none.

__attribute__((target("avx2"))) std::int64_t countBreaksAvx2(const char* p, const char* end)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_setzero_si256();
    std::int64_t breaks = 0;
    while (end - p > 64) {
        __m256i lanes = zero; // each step adds at most 2 to a lane
        for (int round = 0; round < 127 && end - p > 64; ++round, p += 64) {
            const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
            const __m256i lowCr = _mm256_cmpeq_epi8(low, cr);
            const __m256i highCr = _mm256_cmpeq_epi8(high, cr);
            __m256i lowBreaks = _mm256_cmpeq_epi8(low, lf);
            __m256i highBreaks = _mm256_cmpeq_epi8(high, lf);
            const __m256i anyCr = _mm256_or_si256(lowCr, highCr);
            if (!_mm256_testz_si256(anyCr, anyCr)) {
                const __m256i lowNext = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
                const __m256i highNext = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 33));
                lowBreaks = _mm256_or_si256(lowBreaks, _mm256_andnot_si256(_mm256_cmpeq_epi8(lowNext, lf), lowCr));
                highBreaks = _mm256_or_si256(highBreaks, _mm256_andnot_si256(_mm256_cmpeq_epi8(highNext, lf), highCr));
            }
            lanes = _mm256_sub_epi8(_mm256_sub_epi8(lanes, lowBreaks), highBreaks);
        }
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        breaks += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) + _mm256_extract_epi64(sums, 2) +
                  _mm256_extract_epi64(sums, 3);
    }
    return breaks + countBreaksOneByOne(p, end);
}

__attribute__((target("avx2"))) const char* findBreakAvx2(const char* p, const char* end)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    for (; end - p >= 32; p += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const auto found = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, lf), _mm256_cmpeq_epi8(bytes, cr))));
        if (found != 0)
            return p + std::countr_zero(found);
    }
    return findBreakOneByOne(p, end);
}

/// The masks of a 64-byte step: breaks that end lines, and the marker bytes (with the break
/// bytes where empty lines are marked).
template <LineMarks::Where where>
__attribute__((target("avx2"))) PartMasks blockMasksAvx2(const char* p, __m256i markA, __m256i markB)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i lowLf = _mm256_cmpeq_epi8(low, lf);
    const __m256i highLf = _mm256_cmpeq_epi8(high, lf);
    const __m256i lowCr = _mm256_cmpeq_epi8(low, cr);
    const __m256i highCr = _mm256_cmpeq_epi8(high, cr);
    __m256i lowBreaks = lowLf;
    __m256i highBreaks = highLf;
    const __m256i anyCr = _mm256_or_si256(lowCr, highCr);
    if (!_mm256_testz_si256(anyCr, anyCr)) {
        const __m256i lowNext = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i highNext = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 33));
        lowBreaks = _mm256_or_si256(lowLf, _mm256_andnot_si256(_mm256_cmpeq_epi8(lowNext, lf), lowCr));
        highBreaks = _mm256_or_si256(highLf, _mm256_andnot_si256(_mm256_cmpeq_epi8(highNext, lf), highCr));
    }
    __m256i lowMarkers = _mm256_or_si256(_mm256_cmpeq_epi8(low, markA), _mm256_cmpeq_epi8(low, markB));
    __m256i highMarkers = _mm256_or_si256(_mm256_cmpeq_epi8(high, markA), _mm256_cmpeq_epi8(high, markB));
    if constexpr (where == LineMarks::Where::FirstByteOrEmpty) {
        lowMarkers = _mm256_or_si256(lowMarkers, _mm256_or_si256(lowLf, lowCr));
        highMarkers = _mm256_or_si256(highMarkers, _mm256_or_si256(highLf, highCr));
    }
    const auto mask = [](__m256i bytes) __attribute__((target("avx2")))
    {
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes))};
    };
    return {mask(lowBreaks) | mask(highBreaks) << 32, mask(lowMarkers) | mask(highMarkers) << 32};
}

template <LineMarks::Where where>
__attribute__((target("avx2"))) LineRun runUntilMarkedAvx2(const char* p, const char* end, const LineMarks& marks,
                                                           std::int64_t most)
{
    const __m256i markA = _mm256_set1_epi8(marks.a);
    const __m256i markB = _mm256_set1_epi8(marks.b);
    LineRun run{p};
    for (; end - p > 64 && run.lines < most; p += 64) {
        const PartMasks masks = blockMasksAvx2<where>(p, markA, markB);
        if (addBlock<where>(run, p, masks.breaks, masks.markers, most))
            return run;
    }
    return runUntilMarkedOneByOne(p, end, marks, most, run);
}
#endif

std::int64_t countBreaks(const char* begin, const char* end)
{
    switch (form) {
#ifdef QUILLMERE_AVX2
    case VectorForm::Avx2:
        return countBreaksAvx2(begin, end);
#endif
#ifdef QUILLMERE_SSE2
    case VectorForm::Sse2:
        return countBreaksSse2(begin, end);
#endif
    default:
        return countBreaksOneByOne(begin, end);
    }
}

} // namespace

VectorForm useVectorForm(VectorForm widest)
{
    form = std::min(widest, widestSupported());
    return form;
}

const char* findBreak(const char* begin, const char* end)
{
    switch (form) {
#ifdef QUILLMERE_AVX2
    case VectorForm::Avx2:
        return findBreakAvx2(begin, end);
#endif
#ifdef QUILLMERE_SSE2
    case VectorForm::Sse2:
        return findBreakSse2(begin, end);
#endif
    default:
        return findBreakOneByOne(begin, end);
    }
}

LineRun runUntilMarked(const char* begin, const char* end, const LineMarks& marks, std::int64_t most)
{
    using enum LineMarks::Where;
    const bool anywhere = marks.where == Anywhere;
    switch (form) {
#ifdef QUILLMERE_AVX2
    case VectorForm::Avx2:
        return anywhere ? runUntilMarkedAvx2<Anywhere>(begin, end, marks, most)
                        : runUntilMarkedAvx2<FirstByteOrEmpty>(begin, end, marks, most);
#endif
#ifdef QUILLMERE_SSE2
    case VectorForm::Sse2:
        return anywhere ? runUntilMarkedSse2<Anywhere>(begin, end, marks, most)
                        : runUntilMarkedSse2<FirstByteOrEmpty>(begin, end, marks, most);
#endif
    default:
        return runUntilMarkedOneByOne(begin, end, marks, most, LineRun{begin});
    }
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
