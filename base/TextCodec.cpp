#include "TextCodec.h"

#include <array>
#include <cmath>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qb {

namespace {

constexpr int Space = 32;
constexpr int Question = 63;

// The upper half of Windows-1251 (0x80 to 0xFF), from Microsoft's code page.
// The program's own table, as a Qt built without ICU has no such codec. 0x98 is
// undefined there and keeps its value, so every byte survives a round trip.
constexpr char16_t UpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0: А to я
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Windows-1251 to Unicode, built once.
struct Cp1251
{
    std::array<char16_t, 256> toUnicode{};
    // Codes below 0x80 are ASCII and 0xC0 to 0xFF the Cyrillic letters from
    // U+0410: the bulk of a text converts without the table.
    bool asciiAndCyrillic = false;

    Cp1251()
    {
        for (int b = 0; b < 256; ++b)
            toUnicode[b] = b < 0x80 ? char16_t(b) : UpperHalf[b - 0x80];
        asciiAndCyrillic = true;
        for (int b = 0; b < 256; ++b) {
            if ((b < 0x80 && toUnicode[b] != b) ||
                (b >= 0xC0 && toUnicode[b] != b + CyrillicOffset))
                asciiAndCyrillic = false;
        }
    }

    static constexpr char16_t CyrillicOffset = 0x0410 - 0xC0;
};

const Cp1251& cp1251()
{
    static const Cp1251 table;
    return table;
}

// Unicode to Windows-1251, built at the first encoding: a load never needs
// its two tables of 64 KB.
struct ToCp1251
{
    std::unique_ptr<quint8[]> fromUnicode{new quint8[65536]()}; // 0: no code
    // The code each UTF-16 unit is encoded from, replacements applied.
    std::unique_ptr<quint8[]> encodeCode{new quint8[65536]()};

    ToCp1251()
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t c = cp1251().toUnicode[b];
            if (!fromUnicode[c])
                fromUnicode[c] = quint8(b);
        }
        for (int u = 0; u < 65536; ++u)
            encodeCode[u] = u < Space ? Space : (fromUnicode[u] ? fromUnicode[u] : Question);
    }
};

const ToCp1251& toCp1251Tables()
{
    static const ToCp1251 tables;
    return tables;
}

constexpr std::array<bool, 256> makeAllowed()
{
    std::array<bool, 256> allowed{};
    for (int b = 0; b < 256; ++b)
        allowed[b] = true;
    for (int b : {0, 1, 2, 3, 4, 5, 9, 10, 13, 26, 27})
        allowed[b] = false;
    return allowed;
}
constexpr std::array<bool, 256> Allowed = makeAllowed();

// One random split of `code` into P bytes that add up to it; false when a byte
// came out refused and the character has to start again.
template <int P> inline bool splitOnce(Random& random, unsigned code, char* group)
{
    unsigned remainder = code;
    for (int k = 0; k < P - 1; ++k) {
        const unsigned b = random.below(remainder);
        if (!Allowed[b])
            return false;
        remainder -= b;
        group[k] = char(b);
    }
    if (!Allowed[remainder])
        return false;
    group[P - 1] = char(remainder);
    return true;
}

// Every allowed first byte of a pair for each code. The draw-and-restart of
// splitOnce<2> ends on each of them with equal chance, so one draw from this
// list gives the same pairs without the restarts: saving a base is mostly pairs,
// and the restarts (over half the draws for a space) cost more than the rest.
struct PairSplits
{
    std::array<std::array<quint8, 256>, 256> first{};
    std::array<quint16, 256> count{};

    PairSplits()
    {
        for (unsigned code = 0; code < 256; ++code) {
            for (unsigned b = 0; b < code; ++b) {
                if (Allowed[b] && Allowed[code - b])
                    first[code][count[code]++] = quint8(b);
            }
        }
    }
};

const PairSplits& pairSplits()
{
    static const PairSplits table;
    return table;
}

template <int P> inline void split(Random& random, unsigned code, char* group)
{
    if constexpr (P == 2) {
        const PairSplits& pairs = pairSplits();
        // Every code the encoder is given (32 up) has a split.
        Q_ASSERT(pairs.count[code] > 0);
        const unsigned b = pairs.first[code][random.below(pairs.count[code])];
        group[0] = char(b);
        group[1] = char(code - b);
    } else {
        while (!splitOnce<P>(random, code, group)) {
        }
    }
}

template <int P> char* encodeChars(Random& shared, const QChar* chars, qsizetype n, char* dst)
{
    const quint8* codes = toCp1251Tables().encodeCode.get();
    // A copy the compiler keeps in a register: through the reference every
    // byte written might change it, and each draw waited for its store.
    Random random = shared;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = chars[i].unicode();
        const unsigned code = codes[u];
        // A pair of units makes one character, and so does CR LF.
        if (QChar::isHighSurrogate(u) || u == u'\r') {
            const char16_t pair = u == u'\r' ? u'\n' : 0;
            if (i + 1 < n && (pair ? chars[i + 1] == pair : chars[i + 1].isLowSurrogate()))
                ++i;
        }
        // Every code from 32 up splits into P allowed bytes when P <= 5.
        split<P>(random, code, dst);
        dst += P;
    }
    shared = random;
    return dst;
}

} // namespace

TextCodec::TextCodec(FailureSink& sink, Random& random)
    : m_sink(sink), m_random(random), m_toUnicode(cp1251().toUnicode.data()),
      m_asciiAndCyrillic(cp1251().asciiAndCyrillic)
{
}

bool TextCodec::chrTest(int Symbol)
{
    return Symbol < 0 || Symbol > 255 || Allowed[Symbol];
}

int TextCodec::codeOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < Space)
        return Space;
    return toCp1251Tables().encodeCode[u];
}

void TextCodec::encodeTo(QByteArray& out, const QString& text, int parts)
{
    // Replacements only shorten the text, so this is enough room.
    const qsizetype base = out.size();
    out.resize(base + text.size() * qBound(1, parts, 5));
    out.resize(encodeInto(out.data() + base, text, parts) - out.constData());
}

char* TextCodec::encodeInto(char* dst, const QString& text, int parts)
{
    Q_ASSERT(parts >= 1 && parts <= 5);
    const qsizetype n = text.size();
    const QChar* chars = text.constData();
    switch (qBound(1, parts, 5)) {
    case 1:
        return encodeChars<1>(m_random, chars, n, dst);
    case 2:
        return encodeChars<2>(m_random, chars, n, dst);
    case 3:
        return encodeChars<3>(m_random, chars, n, dst);
    case 4:
        return encodeChars<4>(m_random, chars, n, dst);
    default:
        return encodeChars<5>(m_random, chars, n, dst);
    }
}

QString TextCodec::CodeToKV(const QString& Text, int Parts)
{
    if (Text.size() > MaxTextLength) {
        m_sink.report(Failure::overflow());
        return {};
    }
    QByteArray bytes;
    bytes.reserve(Text.size() * Parts);
    encodeTo(bytes, Text, Parts);
    return QString::fromLatin1(bytes);
}

namespace {
// Decodes whole groups; returns the number written, or -1 - written on a sum over 255.
template <int P>
qsizetype decodeGroups(const unsigned char* src, qsizetype groups, char16_t* dst,
                       const char16_t* table, bool asciiAndCyrillic)
{
    qsizetype g = 0;
#ifdef __SSE2__
    // Pairs, eight characters at a time: ASCII and the Cyrillic letters are
    // worked out in the register, the few others looked up afterwards.
    if (P == 2 && asciiAndCyrillic) {
        const __m128i lowByte = _mm_set1_epi16(0x00FF);
        const __m128i below80 = _mm_set1_epi16(0x80);
        const __m128i fromC0 = _mm_set1_epi16(0xBF);
        const __m128i above = _mm_set1_epi16(0xFF);
        const __m128i offset = _mm_set1_epi16(short(Cp1251::CyrillicOffset));
        // The last block overlaps the one before it instead of leaving a tail.
        const qsizetype blocksEnd = groups >= 8 ? groups : 0;
        for (; g < blocksEnd; g += 8, src += 16) {
            if (groups - g < 8) {
                src -= 2 * (8 - (groups - g));
                g = groups - 8;
            }
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            const __m128i sum = _mm_add_epi16(_mm_and_si128(v, lowByte), _mm_srli_epi16(v, 8));
            // An overflow is found by the loop below, at its exact place.
            if (_mm_movemask_epi8(_mm_cmpgt_epi16(sum, above)))
                break;
            const __m128i cyrillic = _mm_cmpgt_epi16(sum, fromC0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + g),
                             _mm_add_epi16(sum, _mm_and_si128(cyrillic, offset)));
            unsigned other = ~unsigned(_mm_movemask_epi8(
                                 _mm_or_si128(_mm_cmplt_epi16(sum, below80), cyrillic))) &
                             0xFFFFu;
            while (other) {
                const int lane = __builtin_ctz(other) >> 1;
                dst[g + lane] = table[unsigned(src[2 * lane]) + src[2 * lane + 1]];
                other &= ~(3u << (2 * lane));
            }
        }
    }
#else
    Q_UNUSED(asciiAndCyrillic);
#endif
    for (; g < groups; ++g, src += P) {
        unsigned sum = 0;
        for (int k = 0; k < P; ++k)
            sum += src[k];
        if (sum > 255)
            return -1 - g;
        dst[g] = table[sum];
    }
    return groups;
}
} // namespace

QString TextCodec::decode(const char* data, qsizetype len, int parts)
{
    QString out;
    decodeInto(out, data, len, parts);
    return out;
}

void TextCodec::decodeInto(QString& out, const char* data, qsizetype len, int parts)
{
    DecodeOk = decodeQuietly(out, data, len, parts);
    if (!DecodeOk)
        m_sink.report(Failure::overflow());
}

bool TextCodec::decodeQuietly(QString& out, const char* data, qsizetype len, int parts) const
{
    Q_ASSERT(parts >= 1);
    parts = qMax(1, parts);
    const char16_t* table = m_toUnicode;
    const qsizetype groups = len / parts;
    // A held buffer far larger than needed is given back rather than kept.
    if (out.isDetached() && out.capacity() >= groups && out.capacity() <= 2 * groups + 64) {
        if (out.size() != groups)
            out.resize(groups);
    } else {
        out = QString(groups, Qt::Uninitialized);
    }
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(data);
    qsizetype done;
    switch (parts) {
    case 2:
        done = decodeGroups<2>(src, groups, dst, table, m_asciiAndCyrillic);
        break;
    case 3:
        done = decodeGroups<3>(src, groups, dst, table, m_asciiAndCyrillic);
        break;
    case 4:
        done = decodeGroups<4>(src, groups, dst, table, m_asciiAndCyrillic);
        break;
    case 5:
        done = decodeGroups<5>(src, groups, dst, table, m_asciiAndCyrillic);
        break;
    default:
        done = groups;
        for (qsizetype g = 0; g < groups; ++g) {
            unsigned sum = 0;
            for (int k = 0; k < parts; ++k)
                sum += src[g * parts + k];
            if (sum > 255) {
                done = -1 - g;
                break;
            }
            dst[g] = table[sum];
        }
    }
    if (done >= 0) {
        // The sum is checked at every byte: an unfinished last group may overflow too.
        unsigned tail = 0;
        for (qsizetype i = groups * parts; i < len; ++i)
            tail += src[i];
        if (tail > 255)
            done = -1 - groups;
    }
    if (done < 0) {
        out.truncate(-1 - done);
        return false;
    }
    return true;
}

QString TextCodec::EnCodeFromKV(const QString& Text, int Parts)
{
    Parts = qMax(1, Parts);
    // Encoded text holds byte values; anything above 255 already overflows a group.
    QByteArray bytes(Text.size(), Qt::Uninitialized);
    qsizetype firstWide = -1;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t u = Text[i].unicode();
        if (u > 255 && firstWide < 0)
            firstWide = i;
        bytes[i] = char(u > 255 ? 255 : u);
    }
    if (firstWide >= 0) {
        // The group holding the wide character fails; decode what stands before it.
        const qsizetype cut = firstWide - firstWide % Parts;
        QString head = decode(bytes.constData(), cut, Parts);
        if (!DecodeOk)
            return head;
        DecodeOk = false;
        m_sink.report(Failure::overflow());
        return head;
    }
    return decode(bytes.constData(), bytes.size(), Parts);
}

QByteArray TextCodec::toCp1251(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const quint8 code = u == 0 ? 0 : toCp1251Tables().fromUnicode[u];
        out[i] = char(code || u == 0 ? code : Question);
    }
    return out;
}

QString TextCodec::fromCp1251(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(cp1251().toUnicode[static_cast<unsigned char>(bytes[i])]);
    return out;
}

} // namespace qb
