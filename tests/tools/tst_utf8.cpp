// The table reader's one-pass UTF-8 decoder judges and decodes every byte
// sequence as Qt's isValidUtf8 and fromUtf8 do.

#include "tools/Utf8.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using namespace qb::tool;

namespace {

// What decodeUtf8 gives, as a text; a null text for Invalid.
QString decoded(const QByteArray& bytes, Utf8Text* kind = nullptr)
{
    // UTF-8 never decodes to more UTF-16 units than it has bytes (four bytes give two units), so
    // the byte count is enough room. The extra unit keeps data() pointing at real storage when the
    // input is empty.
    std::vector<char16_t> units(size_t(bytes.size()) + 1);
    qsizetype written = -1;
    const Utf8Text text = decodeUtf8(bytes, units.data(), written);
    if (kind)
        *kind = text;
    // Returns before the buffer or its length is used, so no caller depends on what the decoder
    // left there after a bad sequence.
    if (text == Utf8Text::Invalid)
        return QString();
    return QString(reinterpret_cast<const QChar*>(units.data()), written);
}

// Where the decoder and Qt disagree on `bytes`, what about; empty when they agree.
QString disagreement(const QByteArray& bytes)
{
    Utf8Text kind;
    const QString text = decoded(bytes, &kind);
    const bool valid = QByteArrayView(bytes).isValidUtf8();
    if ((kind != Utf8Text::Invalid) != valid)
        return u"validity of "_s + QString::fromLatin1(bytes.toHex(' '));
    // Texts are compared only for valid input: fromUtf8 puts replacement characters where bytes
    // are malformed, while decoded() gives a null text.
    if (valid && text != QString::fromUtf8(bytes))
        return u"text of "_s + QString::fromLatin1(bytes.toHex(' '));
    return QString();
}

} // namespace

// The hand-written rows check the exact kind. The sweep tells only Invalid from the other two, so
// a mix-up of Ascii and Utf8 shows up in cases() alone.
class TestUtf8 : public QObject
{
    Q_OBJECT

private slots:
    void cases_data();
    void cases();
    void agreesWithQtOnEverySequence();
};

void TestUtf8::cases_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const int ascii = int(Utf8Text::Ascii), utf8 = int(Utf8Text::Utf8),
              invalid = int(Utf8Text::Invalid);
    QTest::newRow("empty") << QByteArray() << ascii << QString();
    QTest::newRow("ASCII past a block of sixteen")
        << QByteArray("Which river is the longest in Europe?") << ascii
        << u"Which river is the longest in Europe?"_s;
    // Letters and angle quotes take two bytes each, the dash and the euro sign three.
    const QString russian = u"Кто написал «Войну и мир»? Лев Толстой, 1869 г. — ёж €"_s;
    QTest::newRow("Russian, quotes, a dash and the euro") << russian.toUtf8() << utf8 << russian;
    // The four bytes become a surrogate pair, so six bytes give four units.
    QTest::newRow("outside the first plane")
        << QByteArray("a\xF0\x9F\x98\x80z") << utf8 << u"a\U0001F600z"_s;
    // Only the first of the two marks goes; the second stays as U+FEFF, so seven bytes give two
    // units. The literal is split because "\xBFa" would read as one longer hex escape.
    QTest::newRow("a byte-order mark in front is dropped") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                         "a")
                                                           << utf8 << u"\uFEFFa"_s;
    QTest::newRow("a lone continuation byte") << QByteArray("ab\x80") << invalid << QString();
    QTest::newRow("Windows-1251") << QByteArray("\xcc\xee\xf1\xea\xe2\xe0") << invalid << QString();
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << invalid << QString();
    // The same slash, 2F, as in the row above, stretched to three bytes.
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << invalid << QString();
    QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80") << invalid << QString();
    // These bytes would give 0x110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << invalid << QString();
    QTest::newRow("cut at the end") << QByteArray("\xD0\x9A\xD0") << invalid << QString();
    QTest::newRow("cut before ASCII") << QByteArray("\xE2\x80"
                                                    "a")
                                      << invalid << QString();
}

void TestUtf8::cases()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QString, text);
    Utf8Text got;
    QCOMPARE(decoded(bytes, &got), text);
    // QString treats null and empty as equal, so the text alone could not tell the empty Ascii row
    // from an invalid one.
    QCOMPARE(int(got), kind);
}

// Every one- and two-byte sequence, alone and behind ASCII that the
// sixteen-byte steps pass over; and every lead byte from 0xE0 up with second
// bytes of every value and the edges of the continuation range after them.
void TestUtf8::agreesWithQtOnEverySequence()
{
    // The second prefix is 17 bytes long: one step of sixteen passes, and the sequence under test
    // starts at offset 17.
    const QByteArray prefixes[] = {QByteArray(), QByteArray("0123456789abcdefg")};
    const unsigned char edges[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = 0; b < 256; ++b) {
            for (const QByteArray& prefix : prefixes) {
                const QByteArray two = prefix + char(a) + char(b);
                QVERIFY2(disagreement(two).isEmpty(), qPrintable(disagreement(two)));
            }
            // A lead byte below 0xE0 takes at most one continuation byte, so the pairs above cover
            // it. The rest costs 32 * 256 * (9 + 81) = 737280 longer sequences.
            if (a < 0xE0)
                continue;
            const QByteArray two = QByteArray() + char(a) + char(b);
            for (const unsigned char c : edges) {
                QVERIFY2(disagreement(two + char(c)).isEmpty(),
                         qPrintable(disagreement(two + char(c))));
                for (const unsigned char d : edges) {
                    const QByteArray four = two + char(c) + char(d);
                    QVERIFY2(disagreement(four).isEmpty(), qPrintable(disagreement(four)));
                }
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestUtf8)
#include "tst_utf8.moc"
