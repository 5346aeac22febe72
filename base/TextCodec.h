#pragma once

#include "Failure.h"
#include "Random.h"

#include <QByteArray>
#include <QString>

namespace qb {

// Bytes per encoded character, one count per kind of field. The game reads the
// same values, so they never change. Questions and answers, the bulk of a file,
// use the cheapest count: every extra byte per character multiplies the random
// draws a save needs.
namespace Parts {
constexpr int QuestText = 2;
constexpr int Answer = 2;
constexpr int Information = 3;
constexpr int Version = 4;
} // namespace Parts

// Longest text a field or a file line may have (positions are 16-bit signed).
constexpr int MaxTextLength = 32767;

// The scrambling codec of question base files.
//
// Encoded text is held as a QString whose characters are the byte values 0..255
// (one QChar per file byte). Plain text is Unicode; it meets Windows-1251 only
// here. Characters the codec cannot encode are replaced, the same way in every
// field: a control character (code below 32; CR LF counts as one) becomes a
// space, a character with no Windows-1251 code becomes "?".
class TextCodec
{
public:
    TextCodec(FailureSink& sink, Random& random = Random::shared());

    // True when the last EnCodeFromKV reached the end of its text.
    bool DecodeOk = false;

    QString CodeToKV(const QString& Text, int Parts);
    QString EnCodeFromKV(const QString& Text, int Parts);
    static bool chrTest(int Symbol);

    // Byte-level forms used by the loader and writer on the hot path.
    // encodeTo appends the encoded bytes of `text` to `out`; encodeInto
    // writes them at `dst`, which has room for text.size() * parts bytes, and
    // returns their end.
    void encodeTo(QByteArray& out, const QString& text, int parts);
    char* encodeInto(char* dst, const QString& text, int parts);
    // Decodes `len` bytes; sets DecodeOk and reports a failure like EnCodeFromKV.
    QString decode(const char* data, qsizetype len, int parts);
    // The same into `out`, whose buffer is reused when it fits: a load into a
    // store that holds a base then allocates next to nothing.
    void decodeInto(QString& out, const char* data, qsizetype len, int parts);
    // The same without DecodeOk and without a report, so that several threads
    // may decode at once: false on a failure, `out` holding what came before it.
    bool decodeQuietly(QString& out, const char* data, qsizetype len, int parts) const;

    // The generator the encoder draws from: a writer on several threads seeds
    // a generator for each from it.
    Random& random() { return m_random; }

    // Windows-1251 conversions of whole lines (section lines, the closing line).
    static QByteArray toCp1251(const QString& text);
    static QString fromCp1251(const QByteArray& bytes);
    // The single-byte code a character is encoded from, after replacement.
    static int codeOf(QChar c);

private:
    FailureSink& m_sink;
    Random& m_random;
    // The decoding table, fetched once rather than at every field.
    const char16_t* m_toUnicode;
    bool m_asciiAndCyrillic;
};

} // namespace qb
