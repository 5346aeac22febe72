#pragma once

// Helpers shared by the tests of base/: hooks that count, and an encoder/decoder of our own so
// fixtures do not depend on the codec under test.

#include "base/BaseFile.h"
#include "base/Failure.h"
#include "base/TextCodec.h"
#include "base/mdlData.h"

#include "TestDoubles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace qb::test {

class CountingHooks : public qb::BaseHooks
{
public:
    int delInfoCalls = 0;
    int progressCalls = 0;
    // Run when the loader has opened its file: another program at work on it.
    std::function<void()> onBaseOpened;
    void DelInfo() override { ++delInfoCalls; }
    void ShowProgress() override { ++progressCalls; }
    void BaseOpened() override
    {
        if (onBaseOpened)
            onBaseOpened();
    }
};

// Windows-1251 bytes 0x80..0xFF as Unicode; 0 where the code page has no character.
inline const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The character of a Windows-1251 byte; QChar() for the one unassigned byte.
inline QChar cp1251Char(int byte)
{
    if (byte < 0x80)
        return QChar(char16_t(byte));
    return QChar(kCp1251High[byte - 0x80]);
}

inline int cp1251Code(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode();
    for (int i = 0; i < 128; ++i)
        if (kCp1251High[i] == c.unicode() && kCp1251High[i] != 0)
            return 0x80 + i;
    return -1;
}

inline QByteArray cp1251(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        const int code = cp1251Code(c);
        Q_ASSERT(code >= 0);
        out.append(char(code));
    }
    return out;
}

// Every Windows-1251 character from the space up.
inline QString allPrintableCp1251()
{
    QString s;
    for (int b = 32; b <= 255; ++b)
        if (!cp1251Char(b).isNull())
            s.append(cp1251Char(b));
    return s;
}

inline bool allowedByte(int b)
{
    switch (b) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 10:
    case 13:
    case 26:
    case 27:
        return false;
    default:
        return b >= 0 && b <= 255;
    }
}

// A valid split of `code` into `parts` allowed bytes (largest first byte).
inline bool splitCode(int code, int parts, QByteArray& out)
{
    if (parts == 1) {
        if (!allowedByte(code))
            return false;
        out.append(char(code));
        return true;
    }
    for (int b = qMin(255, code - 6 * (parts - 1)); b >= 6; --b) {
        if (!allowedByte(b))
            continue;
        const qsizetype mark = out.size();
        out.append(char(b));
        if (splitCode(code - b, parts - 1, out))
            return true;
        out.truncate(mark);
    }
    return false;
}

// Our own encoding of a Windows-1251 text: always valid, deterministic.
inline QByteArray kv(const QString& text, int parts)
{
    QByteArray out;
    for (QChar c : text) {
        const int code = cp1251Code(c);
        Q_ASSERT(code >= 32);
        const bool ok = splitCode(code, parts, out);
        Q_ASSERT(ok);
        Q_UNUSED(ok);
    }
    return out;
}

// One group of `parts` bytes adding up to more than 255.
inline QByteArray overflowGroup(int parts)
{
    return QByteArray(1, '\xff') + QByteArray(parts - 1, '\x06'); // 6: not a marker
}

// Encoded text as the store holds it: one QChar per byte.
inline QString asText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

inline QByteArray asBytes(const QString& encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    for (QChar c : encoded) {
        Q_ASSERT(c.unicode() <= 255);
        out.append(char(c.unicode()));
    }
    return out;
}

// Decodes with our own reading of the format; `ok` false when a group is
// incomplete, a byte is refused or a sum passes 255.
inline QString unkv(const QByteArray& bytes, int parts, bool* ok = nullptr)
{
    bool good = bytes.size() % parts == 0;
    QString out;
    for (qsizetype i = 0; i + parts <= bytes.size(); i += parts) {
        int sum = 0;
        for (int k = 0; k < parts; ++k) {
            const int b = quint8(bytes[i + k]);
            good = good && allowedByte(b);
            sum += b;
        }
        if (sum > 255 || cp1251Char(sum).isNull()) {
            good = false;
            break;
        }
        out.append(cp1251Char(sum));
    }
    if (ok)
        *ok = good;
    return out;
}

// Splits a file at CR LF; the last element is what follows the last CR LF.
inline QList<QByteArray> crlfLines(const QByteArray& data)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = data.indexOf("\r\n", from);
        if (at < 0) {
            lines.append(data.mid(from));
            return lines;
        }
        lines.append(data.mid(from, at - from));
        from = at + 2;
    }
}

inline bool isCyrillicText(const QString& s)
{
    return s.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]")));
}

// A number standing on its own in a text (not part of a longer number).
inline bool mentionsNumber(const QString& text, int n)
{
    return text.contains(QRegularExpression(QStringLiteral("(?<!\\d)%1(?!\\d)").arg(n)));
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size() && f.flush();
}

inline QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// One store with its fields, codec and file object, as the editor wires them.
struct BaseEnv
{
    explicit BaseEnv(std::uint32_t seed = 20240607u) : random(seed) {}

    RecordingSink sink;
    qb::Random random;
    qb::TextCodec codec{sink, random};
    qb::QuestionStore store;
    qb::BaseFields fields;
    CountingHooks hooks;
    qb::BaseFile file{store, fields, codec, sink, &hooks};
};

inline std::unique_ptr<BaseEnv> makeEnv(std::uint32_t seed = 20240607u)
{
    return std::make_unique<BaseEnv>(seed);
}

// The closing line every base file ends with, in Windows-1251.
inline QByteArray closingLineBytes()
{
    return cp1251(QStringLiteral(
        "Эта база вопросов создана в \"Тривикон! Редактор баз вопросов\"  Версия 0.07 Редакция 2"));
}

// The store as the new-base command leaves it.
inline void newBase(BaseEnv& env, const QString& path = QStringLiteral("New"))
{
    env.store.freeAll();
    env.store.clearInformation();
    env.store.BaseInformation[qb::Version] = qb::editorVersionText();
    env.fields.ZeroInfo = true;
    env.fields.BaseName = path;
}

} // namespace qb::test
