/*
 * Cuts the bytes of a base file into lines, tells section headers from data and finds the bytes
 * that split a questions line. A loader takes a line from lineAt(), passes it to sectionLine(),
 * which moves the caller's Section on, and walks question data through findSpecial(). That search
 * goes from wide blocks to single bytes, each stage starting where the one before stopped.
 */
#include "LoadLines.h"

#include "TextCodec.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace qb::load {

namespace {

#ifdef __SSE2__
// The special bytes of one block of 16 (or, with AVX2, 32) bytes as bits.
struct Sse2
{
    static constexpr qptrdiff Width = 16;
    static unsigned special(const char* p)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes 1 to 5: v - 1 is at most 4 without sign.
        const __m128i low = _mm_sub_epi8(v, _mm_set1_epi8(1));
        // An unsigned "at most 4" built from a minimum, as SSE2 compares bytes only as signed.
        // Byte 5 gives 4 and is marked; byte 0 wraps to 255 and is not.
        const __m128i marker = _mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(4)), low);
        const __m128i skipped = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(10)),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(13)),
                                                          _mm_cmpeq_epi8(v, _mm_set1_epi8(27))));
        // Bit i stands for byte i, so the lowest set bit is the first special byte.
        return unsigned(_mm_movemask_epi8(_mm_or_si128(marker, skipped)));
    }
};

// Whole blocks from p on, the last one of a line reaching past its end where
// the bytes up to `readable` allow: the first special byte before `end`, end,
// or where fewer than a block's bytes are left to read.
template <class Simd>
[[gnu::always_inline]] inline const char* findSpecialBlocks(const char* p, const char* end,
                                                            const char* readable)
{
    while (p < end && readable - p >= Simd::Width) {
        unsigned mask = Simd::special(p);
        const qptrdiff left = end - p;
        // Drops hits beyond the line: with 5 bytes left the mask keeps bits 0 to 4. The test also
        // keeps the shift below the width of unsigned, past which it is undefined.
        if (left < Simd::Width)
            mask &= (1u << left) - 1;
        if (mask)
            return p + __builtin_ctz(mask);
        // The block reached the line's end without a hit; another step would put p past it.
        if (left <= Simd::Width)
            return end;
        p += Simd::Width;
    }
    return p;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define QB_LOAD_AVX2 1
struct Avx2
{
    static constexpr qptrdiff Width = 32;
    [[gnu::target("avx2")]] static unsigned special(const char* p)
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i low = _mm256_sub_epi8(v, _mm256_set1_epi8(1));
        const __m256i marker = _mm256_cmpeq_epi8(_mm256_min_epu8(low, _mm256_set1_epi8(4)), low);
        const __m256i skipped =
            _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(10)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(13)),
                                            _mm256_cmpeq_epi8(v, _mm256_set1_epi8(27))));
        return unsigned(_mm256_movemask_epi8(_mm256_or_si256(marker, skipped)));
    }
};

// Carries the AVX2 target for the loop inlined into it, so the rest of the program still runs on
// processors without AVX2.
[[gnu::target("avx2")]] const char* findSpecialAvx2(const char* p, const char* end,
                                                    const char* readable)
{
    return findSpecialBlocks<Avx2>(p, end, readable);
}

const bool HasAvx2 = __builtin_cpu_supports("avx2");
#endif
#endif

} // namespace

// Most of a questions line is encoded text, so whole blocks are tested at once.
const char* findSpecial(const char* p, const char* end, const char* readable)
{
#ifdef QB_LOAD_AVX2
    if (HasAvx2)
        p = findSpecialAvx2(p, end, readable);
#endif
#ifdef __SSE2__
    // After the AVX2 pass p is at a special byte, at end, or has fewer than 32 readable bytes
    // ahead; each case is picked up correctly from here.
    p = findSpecialBlocks<Sse2>(p, end, readable);
#else
    Q_UNUSED(readable);
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 High = 0x8080808080808080ULL;
    // Non-zero exactly when some byte of v is zero. A borrow can mark a higher byte too, so the
    // result tells that there is a hit, not where.
    auto hasZero = [](quint64 v) { return (v - Ones) & ~v & High; };
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        // Bytes below 6 (zero included: rare, sorted out below), 10, 13 or 27.
        if (((word - Ones * 6) & ~word & High) | hasZero(word ^ (Ones * 10)) |
            hasZero(word ^ (Ones * 13)) | hasZero(word ^ (Ones * 27)))
            break;
        p += 8;
    }
#endif
    // Settles the exact place, and finishes the rest when a zero byte has stopped the word loop.
    while (p < end && !isSpecial(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

int partsOfField(int field)
{
    return field == 0 ? Parts::QuestText : Parts::Answer;
}

// The length is compared first, so `s` needs no terminating zero; `upper` does, and must hold no
// small letters.
bool equalsUpper(const char* s, qsizetype len, const char* upper)
{
    const qsizetype n = qsizetype(std::strlen(upper));
    if (len != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

Line lineAt(const char* p, const char* end)
{
    // One byte more than the longest line, so that its CR is still found. Without a CR the caller
    // has to compare the length with MaxTextLength to tell a last line from one too long.
    const qsizetype searched = std::min<qsizetype>(end - p, qsizetype(MaxTextLength) + 1);
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(searched)));
    if (!cr)
        return {nullptr, end, end};
    const char* next = cr + 1;
    // "AB", CR, LF, "CD" ends at 2 and goes on at 4. With the CR as the last byte before `end`, an
    // LF still to be read is not seen, so a caller reading in pieces must fetch more first.
    if (next < end && *next == '\n')
        ++next;
    return {cr, cr, next};
}

bool sectionLine(const char*& b, const char* e, Section& section)
{
    while (b < e && *b == ' ')
        ++b;
    const char* t = e;
    // Trailing spaces are left out of the comparison only; the caller's line keeps them.
    while (t > b && t[-1] == ' ')
        --t;
    const qsizetype trimmed = t - b;
    if (equalsUpper(b, trimmed, "END SECTION")) {
        section = Section::None;
        return true;
    }
    if (equalsUpper(b, trimmed, "SECTION QUESTIONS")) {
        // Only END SECTION leaves an open section, so a stray header cannot turn questions into
        // information.
        if (section == Section::None)
            section = Section::Questions;
        return true;
    }
    if (equalsUpper(b, trimmed, "SECTION INFORMATIONS")) {
        if (section == Section::None)
            section = Section::Information;
        return true;
    }
    return false;
}

} // namespace qb::load
