#include "Utf8.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qb::tool {

namespace {

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The first byte of a two-byte sequence that is not overlong: Cyrillic among them.
bool isPairLead(unsigned char b)
{
    return unsigned(b) - 0xC2u <= 0xDFu - 0xC2u;
}

} // namespace

Utf8Text decodeUtf8(QByteArrayView bytes, char16_t* out, qsizetype& units)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    char16_t* d = out;
    bool ascii = true;
    // A byte-order mark in front is dropped, as QString::fromUtf8 drops it:
    // the start of a second table pasted after a first leaves no stray mark.
    if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
        i = 3;
        ascii = false;
    }
    while (i < n) {
        const unsigned c = s[i];
        if (c < 0x80) {
#ifdef __SSE2__
            // Runs of ASCII sixteen at a time; the one space between two
            // Russian words is taken alone.
            if (i + 1 < n && s[i + 1] < 0x80) {
                const __m128i zero = _mm_setzero_si128();
                while (n - i >= 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                    if (_mm_movemask_epi8(v) != 0)
                        break;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
                    i += 16;
                    d += 16;
                }
            }
#endif
            while (i < n && s[i] < 0x80)
                *d++ = s[i++];
            continue;
        }
        ascii = false;
        if (isPairLead(c)) {
            // A Cyrillic word: pairs one after another.
            do {
                if (i + 1 >= n || !isContinuation(s[i + 1]))
                    return Utf8Text::Invalid;
                *d++ = char16_t(((s[i] & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu));
                i += 2;
            } while (i < n && isPairLead(s[i]));
            continue;
        }
        if (c < 0xE0) // a continuation byte, or the start of an overlong pair
            return Utf8Text::Invalid;
        if (c < 0xF0) {
            if (i + 2 >= n || !isContinuation(s[i + 1]) || !isContinuation(s[i + 2]))
                return Utf8Text::Invalid;
            const unsigned point =
                ((c & 0x0F) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
            if (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))
                return Utf8Text::Invalid;
            *d++ = char16_t(point);
            i += 3;
            continue;
        }
        if (c >= 0xF5 || i + 3 >= n || !isContinuation(s[i + 1]) || !isContinuation(s[i + 2]) ||
            !isContinuation(s[i + 3]))
            return Utf8Text::Invalid;
        const unsigned point = ((c & 0x07) << 18) | ((s[i + 1] & 0x3Fu) << 12) |
                               ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3F);
        if (point < 0x10000 || point > 0x10FFFF)
            return Utf8Text::Invalid;
        *d++ = char16_t(0xD800 + ((point - 0x10000) >> 10));
        *d++ = char16_t(0xDC00 + ((point - 0x10000) & 0x3FF));
        i += 4;
    }
    units = d - out;
    return ascii ? Utf8Text::Ascii : Utf8Text::Utf8;
}

} // namespace qb::tool
