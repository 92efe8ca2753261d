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

LineRun runWithoutOneByOne(const char* p, const char* end, char a, char b, std::int64_t most, LineRun run)
{
    for (; p < end && run.lines < most; ++p) {
        if (*p == a || *p == b) {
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

/// Takes a vector block's mask of breaks (bit i: byte i ends a line) and of marker bytes into
/// the run; true when the run ends in this block.
bool addBlock(LineRun& run, const char* block, std::uint32_t breaks, std::uint32_t marks, std::int64_t most)
{
    if (marks != 0)
        breaks &= (marks ^ (marks - 1)) >> 1; // the breaks before the first marker
    const auto found = static_cast<std::int64_t>(std::popcount(breaks));
    if (run.lines + found >= most && found > 0) {
        for (std::int64_t beyond = run.lines + found - most; beyond > 0; --beyond)
            breaks &= ~(std::uint32_t{1} << (std::bit_width(breaks) - 1)); // drops the last break
        run.end = block + std::bit_width(breaks);
        run.lines = most;
        return true;
    }
    if (breaks != 0)
        run.end = block + std::bit_width(breaks);
    run.lines += found;
    run.marked = marks != 0;
    return run.marked;
}

LineRun runWithoutSse2(const char* p, const char* end, char a, char b, std::int64_t most)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i markA = _mm_set1_epi8(a);
    const __m128i markB = _mm_set1_epi8(b);
    LineRun run{p};
    for (; end - p > 16 && run.lines < most; p += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
        const auto breaks =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(here, lf), loneCr)));
        const auto marks = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(here, markA), _mm_cmpeq_epi8(here, markB))));
        if (addBlock(run, p, breaks, marks, most))
            return run;
    }
    return runWithoutOneByOne(p, end, a, b, most, run);
}
#endif

#ifdef QUILLMERE_AVX2
__attribute__((target("avx2"))) std::int64_t countBreaksAvx2(const char* p, const char* end)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_setzero_si256();
    std::int64_t breaks = 0;
    while (end - p > 32) {
        __m256i lanes = zero;
        for (int round = 0; round < 255 && end - p > 32; ++round, p += 32) {
            const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
            const __m256i loneCr = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr));
            lanes = _mm256_sub_epi8(lanes, _mm256_or_si256(_mm256_cmpeq_epi8(here, lf), loneCr));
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

__attribute__((target("avx2"))) LineRun runWithoutAvx2(const char* p, const char* end, char a, char b,
                                                       std::int64_t most)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i markA = _mm256_set1_epi8(a);
    const __m256i markB = _mm256_set1_epi8(b);
    LineRun run{p};
    for (; end - p > 32 && run.lines < most; p += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i loneCr = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr));
        const auto breaks =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(here, lf), loneCr)));
        const auto marks = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(here, markA), _mm256_cmpeq_epi8(here, markB))));
        if (addBlock(run, p, breaks, marks, most))
            return run;
    }
    return runWithoutOneByOne(p, end, a, b, most, run);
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

LineRun runWithout(const char* begin, const char* end, char a, char b, std::int64_t most)
{
    switch (form) {
#ifdef QUILLMERE_AVX2
    case VectorForm::Avx2:
        return runWithoutAvx2(begin, end, a, b, most);
#endif
#ifdef QUILLMERE_SSE2
    case VectorForm::Sse2:
        return runWithoutSse2(begin, end, a, b, most);
#endif
    default:
        return runWithoutOneByOne(begin, end, a, b, most, LineRun{begin});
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
