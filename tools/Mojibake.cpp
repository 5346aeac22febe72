#include "Mojibake.h"

#include "base/TextCodec.h"

#include <QByteArray>

namespace qb::tool {

namespace {

// The Windows-1252 characters of the bytes 0x80 to 0x9F (Latin-1 gives the
// control characters there, which stand for themselves).
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte a Windows-1252 or Latin-1 reading made `c` of; -1 when neither has it.
int byteOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= 0xFF)
        return u;
    // The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
    // 0x9D) come back as a replacement mark from many readers; all five
    // continue a UTF-8 character.
    if (c == QChar::ReplacementCharacter)
        return 0x81;
    // Between the Latin and the punctuation ones of the table lies all
    // Cyrillic: most texts stop at their first letter here.
    if ((u > 0x02DC && u < 0x2013) || u > 0x2122)
        return -1;
    for (int i = 0; i < 32; ++i) {
        if (Cp1252High[i] == u)
            return 0x80 + i;
    }
    return -1;
}

// The bytes `text` was read from; empty when a character has no byte or all
// are ASCII.
QByteArray bytesOf(const QString& text)
{
    // Most texts stop at their first Cyrillic letter: nothing is allocated for them.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF && byteOf(c) < 0)
            return QByteArray();
    }
    QByteArray bytes;
    bytes.reserve(text.size());
    bool high = false;
    for (const QChar c : text) {
        const int b = byteOf(c);
        if (b < 0)
            return QByteArray();
        high = high || b >= 0x80;
        bytes += char(b);
    }
    return high ? bytes : QByteArray();
}

} // namespace

Misread misreadOf(const QString& text)
{
    const QByteArray bytes = bytesOf(text);
    if (bytes.isEmpty())
        return Misread::No;
    // Two or more bytes of one character are rare by chance: "Ã©" is no word.
    if (bytes.isValidUtf8())
        return Misread::Utf8;
    // Russian in Windows-1251 is letters from 0xC0 up and few ASCII letters; a
    // French or German text has a few accented letters among many plain ones.
    int upper = 0;
    int ascii = 0;
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0xC0 || u == 0xA8 || u == 0xB8) // А…я, Ё, ё
            ++upper;
        else if ((u | 0x20) >= 'a' && (u | 0x20) <= 'z')
            ++ascii;
    }
    return upper >= 3 && upper > ascii ? Misread::Cp1251 : Misread::No;
}

QString undoMisread(const QString& text, Misread how)
{
    const QByteArray bytes = bytesOf(text);
    if (how == Misread::Utf8)
        return QString::fromUtf8(bytes);
    if (how == Misread::Cp1251)
        return TextCodec::fromCp1251(bytes);
    return text;
}

} // namespace qb::tool
