// The scrambling codec: encoding properties, decoding failures, replacement of
// characters the code page cannot hold.

#include "BaseTestSupport.h"

#include "base/Random.h"
#include "base/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

using namespace qb::test;

namespace {

// Drives qb::TextCodec, which writes each character as a group of `parts` bytes whose sum is the
// character's Windows-1251 code. Tests build a codec on a RecordingSink and, in most cases, a
// generator with a fixed seed, then look at three results: the text or bytes returned, the
// DecodeOk flag and the failures the sink collected. Expected values mostly come from the support
// helpers (kv, unkv, cp1251, allowedByte) rather than from the codec itself, so an encoder and a
// decoder that are wrong in the same way do not pass. Slots that run over the group sizes below
// take their rows from addPartsRows or loop over the array.
const int kAllParts[] = {2, 3, 4, 5};

// Mixes ASCII with characters from the upper half of the code page. Each character must have a
// Windows-1251 code: tests expect the decoded text to equal this one, and a character without a
// code would come back as a question mark.
QString sampleText()
{
    return QStringLiteral("Какой город - столица России? Москва, «Ёлки» №5; € & ‰ — ok!");
}

// Checks that `encoded` is a valid encoding of the codes in `expectedCodes`.
void checkGroups(const QString& encoded, const QList<int>& expectedCodes, int parts)
{
    // The size is compared first because the loop indexes up to size * parts - 1. A failing
    // QCOMPARE or QVERIFY2 returns from this helper only, not from the test that called it, so a
    // caller that goes on to index `encoded` has to ask QTest::currentTestFailed() itself.
    QCOMPARE(encoded.size(), expectedCodes.size() * parts);
    for (qsizetype i = 0; i < expectedCodes.size(); ++i) {
        int sum = 0;
        for (int k = 0; k < parts; ++k) {
            const int b = encoded.at(i * parts + k).unicode();
            QVERIFY2(b <= 255, qPrintable(QStringLiteral("char %1 is not a byte").arg(b)));
            QVERIFY2(allowedByte(b), qPrintable(QStringLiteral("refused byte %1").arg(b)));
            sum += b;
        }
        // For the letter A with three parts, 30 + 20 + 15 = 65 passes, as does any other split
        // into allowed bytes. The split itself is random, so only the sum can be compared.
        QCOMPARE(sum, expectedCodes.at(i));
    }
}

// Shared by the _data slots that need nothing but the group size. The column name has to stay
// "parts", since QFETCH(int, parts) looks it up by that name.
void addPartsRows()
{
    QTest::addColumn<int>("parts");
    for (int p : kAllParts)
        QTest::addRow("parts %d", p) << p;
}

// A character outside the code page gives -1 here. No sum of bytes is negative, so checkGroups
// then fails instead of accepting it.
QList<int> codesOf(const QString& text)
{
    QList<int> codes;
    for (QChar c : text)
        codes.append(cp1251Code(c));
    return codes;
}

} // namespace

// Qt Test runs the private slots as tests; a slot named like another with _data added supplies the
// rows for it, and the test then runs once per row.
class TestCodec : public QObject
{
    Q_OBJECT

private slots:
    // The counts are part of the file format the game reads: a change here
    // makes every written base unreadable to it.
    void groupCounts()
    {
        // kAllParts also holds 5, a size none of these four constants uses, so the codec is
        // exercised beyond the sizes named here.
        QCOMPARE(qb::Parts::QuestText, 2);
        QCOMPARE(qb::Parts::Answer, 2);
        QCOMPARE(qb::Parts::Information, 3);
        QCOMPARE(qb::Parts::Version, 4);
    }

    // A true result means the byte may be written. The refused bytes are 0 to 5, 9, 10, 13, 26 and
    // 27, which makes 6 the smallest usable one: a group of n bytes sums to at least 6 * n, or 30
    // for five bytes, still below the 32 of a space.
    void chrTestRefusesExactlyTheElevenBytes()
    {
        for (int b = 0; b <= 255; ++b)
            QVERIFY2(qb::TextCodec::chrTest(b) == allowedByte(b),
                     qPrintable(QStringLiteral("byte %1").arg(b)));
    }

    void encodeProperties_data() { addPartsRows(); }
    void encodeProperties()
    {
        QFETCH(int, parts);
        RecordingSink sink;
        // Each row gets its own seed, 9 for two parts up to 12 for five. The codec is handed the
        // generator and the sink, so both are declared before it.
        qb::Random random(7u + parts);
        qb::TextCodec codec(sink, random);
        const QString text = sampleText();
        const QString encoded = codec.CodeToKV(text, parts);
        // The groups are checked before the round trip, since a decoder alone would not notice
        // refused bytes: it sums them like the others.
        checkGroups(encoded, codesOf(text), parts);
        QCOMPARE(codec.EnCodeFromKV(encoded, parts), text);
        QVERIFY(codec.DecodeOk);
        QVERIFY(sink.failures.isEmpty());
    }

    // Every character of the code page from the space up survives every count.
    void everyCharacterRoundTrips_data() { addPartsRows(); }
    // The size check on `all` yields 223 and guards the helper's table: a character lost there
    // would otherwise drop out of the test unnoticed.
    void everyCharacterRoundTrips()
    {
        QFETCH(int, parts);
        RecordingSink sink;
        qb::Random random(99u);
        qb::TextCodec codec(sink, random);
        const QString all = allPrintableCp1251();
        QCOMPARE(all.size(), 255 - 32 + 1 - 1); // 0x98 has no character
        // Several passes: the split is random, one pass could be lucky.
        for (int pass = 0; pass < 20; ++pass) {
            const QString encoded = codec.CodeToKV(all, parts);
            checkGroups(encoded, codesOf(all), parts);
            QCOMPARE(codec.EnCodeFromKV(encoded, parts), all);
            QVERIFY(codec.DecodeOk);
        }
        QVERIFY(sink.failures.isEmpty());
    }

    // Three outcomes are covered: a character in the code page gives its byte, a control character
    // below 32 gives 32 (space), and one the code page lacks gives 63 (question mark). DEL is not
    // treated as a control character here and keeps 127.
    void codeOfUsesWindows1251_data()
    {
        QTest::addColumn<QString>("ch");
        QTest::addColumn<int>("code");
        QTest::newRow("A") << QStringLiteral("A") << 65;
        QTest::newRow("space") << QStringLiteral(" ") << 32;
        QTest::newRow("DEL") << QStringLiteral("\x7f") << 127;
        // This is the Cyrillic letter, U+0410. It looks like the Latin A of the first row but has
        // a different code, so retyping it on another keyboard layout breaks the row.
        QTest::newRow("cyrillic A") << QStringLiteral("А") << 0xC0;
        QTest::newRow("cyrillic ya") << QStringLiteral("я") << 0xFF;
        QTest::newRow("Yo") << QStringLiteral("Ё") << 0xA8;
        QTest::newRow("yo") << QStringLiteral("ё") << 0xB8;
        QTest::newRow("numero") << QStringLiteral("№") << 0xB9;
        QTest::newRow("euro") << QStringLiteral("€") << 0x88;
        QTest::newRow("nbsp") << QStringLiteral("\u00a0") << 0xA0;
        QTest::newRow("tab") << QStringLiteral("\t") << 32;
        QTest::newRow("LF") << QStringLiteral("\n") << 32;
        QTest::newRow("code 1") << QStringLiteral("\x01") << 32;
        QTest::newRow("code 31") << QStringLiteral("\x1f") << 32;
        QTest::newRow("cjk") << QStringLiteral("一") << 63;
        QTest::newRow("latin e acute") << QStringLiteral("é") << 63;
    }
    void codeOfUsesWindows1251()
    {
        QFETCH(QString, ch);
        QFETCH(int, code);
        QCOMPARE(qb::TextCodec::codeOf(ch.at(0)), code);
    }

    void codeTwelveIsAControlCharacter()
    {
        // 12 is the smallest code a count of 2 can split; but it is a control
        // character, which the encoder replaces by a space before splitting.
        RecordingSink sink;
        qb::Random random(5u);
        qb::TextCodec codec(sink, random);
        // Repeated because each call draws a new split; every one must sum to 32, not to 12.
        for (int i = 0; i < 50; ++i) {
            const QString encoded = codec.CodeToKV(QString(QChar(12)), 2);
            checkGroups(encoded, {32}, 2);
        }
        // The decoder still sums 6 + 6 to the character 12.
        QCOMPARE(codec.EnCodeFromKV(asText(QByteArray("\x06\x06")), 2), QString(QChar(12)));
        QVERIFY(codec.DecodeOk);
    }

    void smallestSplitsAreForced_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("code");
        // Space with a count of 5: five allowed bytes of at least 6 summing to 32.
        QTest::newRow("space/5") << 5 << 32;
        QTest::newRow("space/4") << 4 << 32;
        QTest::newRow("A/5") << 5 << 65;
    }
    // A space in five parts leaves 2 to spare above the minimum of 30, so the only groups are four
    // 6s with an 8, or three 6s with two 7s, in some order. An encoder that takes too much for an
    // early byte leaves less than 6 for a later one, which 200 draws are meant to bring out.
    void smallestSplitsAreForced()
    {
        QFETCH(int, parts);
        QFETCH(int, code);
        RecordingSink sink;
        qb::Random random(11u);
        qb::TextCodec codec(sink, random);
        // QChar(code) takes a Unicode value, which equals the Windows-1251 code only below 0x80. A
        // row with a higher code would need the character looked up first.
        for (int i = 0; i < 200; ++i)
            checkGroups(codec.CodeToKV(QString(QChar(code)), parts), {code}, parts);
    }

    // A pair may be any two allowed bytes that add up to the code, each split as
    // likely as the others: a missing split or a lopsided choice would show in
    // the file as a pattern a reader could use.
    void pairsTakeEverySplitEvenly_data()
    {
        QTest::addColumn<QString>("ch");
        QTest::newRow("space") << QStringLiteral(" ");
        QTest::newRow("!") << QStringLiteral("!");
        QTest::newRow("А") << QStringLiteral("А");
        QTest::newRow("я") << QStringLiteral("я");
    }
    void pairsTakeEverySplitEvenly()
    {
        QFETCH(QString, ch);
        const int code = cp1251Code(ch.at(0));
        QList<int> splits;
        // Collects the first bytes whose partner is allowed too. For a space (32) that leaves 13:
        // 7, 8, 11, 12, 14 to 18, 20, 21, 24 and 25. For instance 6 is out because its partner 26
        // is refused, and 19 because its partner is 13.
        for (int b = 0; b < code; ++b) {
            if (allowedByte(b) && allowedByte(code - b))
                splits.append(b);
        }
        RecordingSink sink;
        qb::Random random(5u);
        qb::TextCodec codec(sink, random);
        // 400 draws per split, in texts of 400 characters (a text has a length limit).
        QMap<int, int> seen;
        // One text of 400 pairs is encoded per possible split, so each split is expected 400 times
        // however many there are. For a space that is 13 * 400 = 5200 pairs.
        for (qsizetype t = 0; t < splits.size(); ++t) {
            const QString encoded = codec.CodeToKV(ch.repeated(400), 2);
            checkGroups(encoded, QList<int>(400, code), 2);
            // Leaves the test when checkGroups failed; otherwise the indexing below could run past
            // the end of an `encoded` that is too short.
            if (QTest::currentTestFailed())
                return;
            for (int i = 0; i < 400; ++i)
                ++seen[encoded.at(2 * i).unicode()];
        }
        // QMap::keys() is ascending and `splits` was filled in ascending order, so the lists
        // compare directly. Equality shows both that no split is missing and that no unexpected
        // first byte turned up.
        QCOMPARE(seen.keys(), splits);
        // With n equally likely splits the deviation is the square root of 400 * (1 - 1/n), about
        // 19 for a space and just under 20 for larger n. Six of them are about 120, hence the
        // limits 280 and 520.
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            // 400 expected each; six standard deviations either side.
            QVERIFY2(
                it.value() > 280 && it.value() < 520,
                qPrintable(
                    QStringLiteral("first byte %1 drawn %2 times").arg(it.key()).arg(it.value())));
        }
    }

    void sameSeedSameBytes()
    {
        RecordingSink sink;
        // Two generators are needed: with a shared one the second encoding would continue the
        // random sequence instead of repeating it.
        qb::Random r1(42u), r2(42u);
        qb::TextCodec c1(sink, r1), c2(sink, r2);
        QCOMPARE(c1.CodeToKV(sampleText(), 3), c2.CodeToKV(sampleText(), 3));
    }

    void twoEncodingsDifferButDecodeEqual_data() { addPartsRows(); }
    // The generator moves on between the two calls, so the same text gets other bytes. The sizes
    // still agree, as the length depends only on the number of characters and `parts`.
    void twoEncodingsDifferButDecodeEqual()
    {
        QFETCH(int, parts);
        RecordingSink sink;
        qb::Random random(3u);
        qb::TextCodec codec(sink, random);
        const QString a = codec.CodeToKV(sampleText(), parts);
        const QString b = codec.CodeToKV(sampleText(), parts);
        QVERIFY(a != b);
        QCOMPARE(a.size(), b.size());
        QCOMPARE(codec.EnCodeFromKV(a, parts), sampleText());
        QCOMPARE(codec.EnCodeFromKV(b, parts), sampleText());
    }

    // No generator is passed, so this test has no seed of its own and its bytes cannot be
    // predicted. It therefore checks only that two encodings differ and that the text can be
    // recovered.
    void sharedGeneratorWorks()
    {
        RecordingSink sink;
        qb::TextCodec codec(sink);
        const QString a = codec.CodeToKV(sampleText(), 4);
        const QString b = codec.CodeToKV(sampleText(), 4);
        QVERIFY(a != b);
        QCOMPARE(codec.EnCodeFromKV(a, 4), sampleText());
    }

    // The upper end is excluded: scaling a value by n and truncating gives 0 to n - 1, whereas
    // exactly 1.0 would give n, one past the last choice.
    void randomStaysInUnitInterval()
    {
        qb::Random random(1u);
        for (int i = 0; i < 10000; ++i) {
            const double r = random.next();
            QVERIFY(r >= 0.0 && r < 1.0);
        }
    }

    void emptyText()
    {
        RecordingSink sink;
        qb::Random random(1u);
        qb::TextCodec codec(sink, random);
        QVERIFY(!codec.DecodeOk); // starts false
        QCOMPARE(codec.CodeToKV(QString(), 3), QString());
        QCOMPARE(codec.CodeToKV(QStringLiteral(""), 2), QString());
        QCOMPARE(codec.EnCodeFromKV(QString(), 3), QString());
        // Decoding no groups at all counts as success and turns the flag from its initial false to
        // true.
        QVERIFY(codec.DecodeOk);
        QVERIFY(sink.failures.isEmpty());
    }

    // In these rows the leftover bytes sum to at most 255, so they are merely dropped; a larger
    // sum would be an overflow, which has its own test. A single 0xff is exactly 255 and still
    // passes.
    void incompleteLastGroupIsDropped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("expected");
        const QByteArray ab = kv(QStringLiteral("АБ"), 3);
        QTest::newRow("two extra") << ab + QByteArray("\x20\x20") << 3 << QStringLiteral("АБ");
        QTest::newRow("one extra") << ab + QByteArray("\xff") << 3 << QStringLiteral("АБ");
        // The two letters take six bytes; the first five hold one whole group and two bytes of the
        // second.
        QTest::newRow("cut inside") << ab.left(5) << 3 << QStringLiteral("А");
        QTest::newRow("shorter than a group") << QByteArray("\x40") << 2 << QString();
        QTest::newRow("four of five") << kv(QStringLiteral("z"), 5).left(4) << 5 << QString();
    }
    void incompleteLastGroupIsDropped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, parts);
        QFETCH(QString, expected);
        RecordingSink sink;
        qb::Random random(1u);
        qb::TextCodec codec(sink, random);
        QCOMPARE(codec.EnCodeFromKV(asText(bytes), parts), expected);
        // Dropping the leftover bytes is not an error for the codec: the flag is true and nothing
        // is reported. The helper unkv is stricter and clears its `ok` for such input.
        QVERIFY(codec.DecodeOk);
        QVERIFY(sink.failures.isEmpty());
        // The byte form agrees.
        QCOMPARE(codec.decode(bytes.constData(), bytes.size(), parts), expected);
        QVERIFY(codec.DecodeOk);
    }

    // Refused bytes restrict what the encoder writes, not what the decoder accepts. The first
    // literal passes its length of 6 because QByteArray would otherwise end at the leading zero
    // byte.
    void decoderSumsRefusedBytesToo()
    {
        RecordingSink sink;
        qb::Random random(1u);
        qb::TextCodec codec(sink, random);
        // 0 + 0 + 65 and 1 + 2 + 62: refused bytes are summed like any other.
        QCOMPARE(codec.EnCodeFromKV(asText(QByteArray("\x00\x00\x41\x01\x02\x3e", 6)), 3),
                 QStringLiteral("AA"));
        QVERIFY(codec.DecodeOk);
        // 200 + 50 + 5 = 255 is still a character.
        QCOMPARE(codec.EnCodeFromKV(asText(QByteArray("\xc8\x32\x05")), 3), QStringLiteral("я"));
        QVERIFY(codec.DecodeOk);
        QVERIFY(sink.failures.isEmpty());
    }

    void overflowingGroupStopsDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("before");
        // 200 + 50 + 6 = 256 is the smallest sum that overflows. The valid groups after it must
        // not appear in the result, as decoding stops at the bad group.
        QTest::newRow("sum 256, count 3")
            << kv(QStringLiteral("Да"), 3) + QByteArray("\xc8\x32\x06") +
                   kv(QStringLiteral("zz"), 3)
            << 3 << QStringLiteral("Да");
        QTest::newRow("sum 510, count 2 first")
            << QByteArray("\xff\xff") + kv(QStringLiteral("ok"), 2) << 2 << QString();
        // Each byte is 64, so the running sum reaches 256 at the fourth byte and the fifth is not
        // needed for the overflow.
        QTest::newRow("sum 256, count 5 last")
            << kv(QStringLiteral("Ёж"), 5) + QByteArray("\x40\x40\x40\x40\x40") << 5
            << QStringLiteral("Ёж");
        // The sum is checked byte by byte, so an unfinished last group overflows too.
        QTest::newRow("incomplete last group over 255")
            << kv(QStringLiteral("АБ"), 3) + QByteArray("\xff\x10") << 3 << QStringLiteral("АБ");
        // Four bytes of 128 cannot fill a group of five, but the sum is already 256 after two of
        // them. This is reported, unlike the short remainders in incompleteLastGroupIsDropped.
        QTest::newRow("only an incomplete group over 255")
            << QByteArray("\x80\x80\x80\x80") << 5 << QString();
        // Pairs are decoded eight at a time: overflows at each place of a block.
        const QString text = QStringLiteral("Съешь «ещё» этих мягких французских булок — №1");
        // `at` is the zero-based position of the bad pair: 7, 15 and 23 are the last places of a
        // block of eight, 8 and 16 the first, 9 and 41 the second. The text has 46 characters, so
        // left(at) really supplies that many pairs, and a full copy follows to show that nothing
        // after the overflow is decoded.
        for (int at : {7, 8, 9, 15, 16, 23, 41}) {
            QTest::addRow("sum 256 after %d pairs", at)
                << kv(text.left(at), 2) + QByteArray("\x80\x80") + kv(text, 2) << 2
                << text.left(at);
        }
        // Here nothing follows the bad pair. The totals are 8, 14 and 21 pairs: one full block,
        // and blocks with 6 and 5 pairs left over.
        for (int at : {7, 13, 20}) {
            QTest::addRow("sum 256 as the last of %d pairs", at + 1)
                << kv(text.left(at), 2) + QByteArray("\x80\x80") << 2 << text.left(at);
        }
    }
    void overflowingGroupStopsDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, parts);
        QFETCH(QString, before);
        RecordingSink sink;
        qb::Random random(1u);
        qb::TextCodec codec(sink, random);
        // Set to true by hand so that the false checked below can only come from this decode.
        codec.DecodeOk = true;
        QCOMPARE(codec.EnCodeFromKV(asText(bytes), parts), before);
        QVERIFY(!codec.DecodeOk);
        // Comparing the whole list also shows that the overflow is reported once and not again for
        // later groups. The characters decoded before the bad group are still returned.
        QCOMPARE(sink.numbers(), QList<int>{qb::FailNo::Overflow});
        // `f` refers to an element of sink.failures, so its checks have to come before
        // sink.clear().
        const qb::Failure& f = sink.failures.first();
        QVERIFY(!f.description.isEmpty());
        QVERIFY(isCyrillicText(f.description));
        // Fixes the wording shown to the user, including the 6 as the number of this failure.
        QCOMPARE(f.text(), f.description + QStringLiteral(" (№6)."));

        // The byte form behaves the same.
        sink.clear();
        codec.DecodeOk = true;
        QCOMPARE(codec.decode(bytes.constData(), bytes.size(), parts), before);
        QVERIFY(!codec.DecodeOk);
        QCOMPARE(sink.numbers(), QList<int>{qb::FailNo::Overflow});

        // A good decode afterwards sets the flag again.
        QCOMPARE(codec.EnCodeFromKV(asText(kv(QStringLiteral("x"), parts)), parts),
                 QStringLiteral("x"));
        QVERIFY(codec.DecodeOk);
    }

    // decodeInto gives what decode gives, whatever the text held before.
    void decodeIntoOverwrites_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("text");
        const QString all = allPrintableCp1251();
        QTest::newRow("longer into shorter") << QStringLiteral("ab") << all;
        QTest::newRow("shorter into longer") << all << QStringLiteral("Ёж и «ёлка»");
        QTest::newRow("into empty") << QString() << all;
        QTest::newRow("empty into text") << all << QString();
        QTest::newRow("far shorter") << QString(5000, QChar(u'ж')) << QStringLiteral("да");
    }
    void decodeIntoOverwrites()
    {
        QFETCH(QString, held);
        QFETCH(QString, text);
        RecordingSink sink;
        qb::Random random(3u);
        qb::TextCodec codec(sink, random);
        for (int parts = 2; parts <= 5; ++parts) {
            const QByteArray bytes = kv(text, parts);
            // `out`, `copy` and `held` share one buffer through Qt's implicit sharing. Writing
            // into it without detaching would change all three, which the checks on `copy` bring
            // to light.
            QString out = held;
            const QString copy = out; // a shared text must not change
            codec.decodeInto(out, bytes.constData(), bytes.size(), parts);
            QVERIFY(codec.DecodeOk);
            QCOMPARE(out, text);
            QCOMPARE(copy, held);
            QString alone = held;
            // Gives `alone` a buffer of its own, so this second call meets an unshared text where
            // the first met a shared one.
            alone.detach();
            codec.decodeInto(alone, bytes.constData(), bytes.size(), parts);
            QCOMPARE(alone, text);
            // Limits the memory kept after a long text is overwritten by a short one. For the row
            // with 5000 characters replaced by two, the limit is 2 * 2 + 64 = 68, so holding on to
            // the old buffer fails.
            QVERIFY(alone.capacity() <= 2 * text.size() + 64);
        }
        QVERIFY(sink.failures.isEmpty());
    }

    // Characters the encoder cannot hold are replaced, the same way for every count.
    void replacement_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a b");
        QTest::newRow("CR") << QStringLiteral("a\rb") << QStringLiteral("a b");
        QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a b");
        QTest::newRow("CR LF is one") << QStringLiteral("a\r\nb") << QStringLiteral("a b");
        QTest::newRow("LF CR is two") << QStringLiteral("a\n\rb") << QStringLiteral("a  b");
        // The first CR stands alone and gives one space; the second belongs to the CR LF pair and
        // gives one with it.
        QTest::newRow("CR CR LF") << QStringLiteral("\r\r\n") << QStringLiteral("  ");
        QTest::newRow("two CR LF") << QStringLiteral("x\r\n\r\ny") << QStringLiteral("x  y");
        QTest::newRow("trailing CR") << QStringLiteral("end\r") << QStringLiteral("end ");
        QTest::newRow("code 1") << QStringLiteral("\x01") << QStringLiteral(" ");
        QTest::newRow("code 0") << QString(QChar(0)) << QStringLiteral(" ");
        QTest::newRow("escape") << QStringLiteral("\x1b[") << QStringLiteral(" [");
        QTest::newRow("cjk") << QStringLiteral("一二") << QStringLiteral("??");
        // An emoji is two UTF-16 units, a surrogate pair, yet must yield a single question mark;
        // counting units would give two.
        QTest::newRow("emoji is one") << QStringLiteral("a\U0001F600b") << QStringLiteral("a?b");
        QTest::newRow("two emoji")
            << QStringLiteral("\U0001F600\U0001F601") << QStringLiteral("??");
        // A high surrogate without its partner is replaced by itself; the z after it must not be
        // swallowed as the second half of a pair.
        QTest::newRow("lone surrogate")
            << QString(QChar(0xD800)) + QStringLiteral("z") << QStringLiteral("?z");
        QTest::newRow("latin accent") << QStringLiteral("café") << QStringLiteral("caf?");
        QTest::newRow("russian kept")
            << QStringLiteral("Щука\tи ёж") << QStringLiteral("Щука и ёж");
    }
    void replacement()
    {
        QFETCH(QString, input);
        QFETCH(QString, decoded);
        RecordingSink sink;
        qb::Random random(17u);
        qb::TextCodec codec(sink, random);
        for (int parts : kAllParts) {
            const QString encoded = codec.CodeToKV(input, parts);
            // Groups are compared with the codes of `decoded`, not of `input`, because replacement
            // can shorten the text: "a\r\nb" has four characters but gives three groups.
            checkGroups(encoded, codesOf(decoded), parts);
            QCOMPARE(codec.EnCodeFromKV(encoded, parts), decoded);
            QByteArray bytes;
            // The byte form draws new random splits, so its bytes cannot be compared with
            // `encoded`; the length and the text read back by unkv are compared instead.
            codec.encodeTo(bytes, input, parts);
            QCOMPARE(bytes.size(), decoded.size() * parts);
            QCOMPARE(unkv(bytes, parts), decoded);
        }
        QVERIFY(sink.failures.isEmpty());
    }

    // The encoder must add to the buffer and leave its contents alone. Two characters of three
    // bytes follow the four of "head", so the encoded part starts at offset 4.
    void encodeToAppends()
    {
        RecordingSink sink;
        qb::Random random(4u);
        qb::TextCodec codec(sink, random);
        QByteArray out("head");
        codec.encodeTo(out, QStringLiteral("Ок"), 3);
        QCOMPARE(out.size(), 4 + 6);
        QVERIFY(out.startsWith("head"));
        bool ok = false;
        QCOMPARE(unkv(out.mid(4), 3, &ok), QStringLiteral("Ок"));
        QVERIFY(ok);
    }

    // The limit is inclusive: a text of exactly MaxTextLength characters still encodes, while one
    // more is refused in the next test.
    void longestTextEncodes()
    {
        RecordingSink sink;
        qb::Random random(8u);
        qb::TextCodec codec(sink, random);
        const QString text(qb::MaxTextLength, QChar(u'Ж'));
        const QString encoded = codec.CodeToKV(text, 2);
        QCOMPARE(encoded.size(), qsizetype(qb::MaxTextLength) * 2);
        QCOMPARE(codec.EnCodeFromKV(encoded, 2), text);
        QVERIFY(sink.failures.isEmpty());
    }

    // The result is empty rather than cut to the limit, and the sink gets the same failure number
    // as for a group that sums past 255.
    void overlongTextIsNotEncoded()
    {
        RecordingSink sink;
        qb::Random random(8u);
        qb::TextCodec codec(sink, random);
        const QString text(qb::MaxTextLength + 1, QChar(u'Ж'));
        const QString encoded = codec.CodeToKV(text, 2);
        // No partial or oversized encoding comes back, and the caller learns why.
        QVERIFY(encoded.size() != text.size() * 2);
        QVERIFY(encoded.isEmpty());
        QCOMPARE(sink.numbers(), QList<int>{qb::FailNo::Overflow});
    }

    // These two are the plain conversion: one byte per character, with no splitting and no
    // generator.
    void cp1251Lines()
    {
        const QString line = QStringLiteral("Эта база \"x\" ё №");
        QCOMPARE(qb::TextCodec::toCp1251(line), cp1251(line));
        QCOMPARE(qb::TextCodec::fromCp1251(cp1251(line)), line);
    }

    // Every byte decodes to the code page's character, the unassigned 0x98 to
    // itself, and every character with a code encodes back to its byte.
    void wholeCodePageBothWays()
    {
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString chars = qb::TextCodec::fromCp1251(all);
        QCOMPARE(chars.size(), 256);
        for (int b = 0; b < 256; ++b) {
            // cp1251Char returns a null character for 0x98, so the expected value for that byte is
            // written out here.
            const QChar expected = b == 0x98 ? QChar(char16_t(0x98)) : cp1251Char(b);
            QVERIFY2(chars[b] == expected, qPrintable(QStringLiteral("byte %1").arg(b, 0, 16)));
        }
        // Control characters also come back unchanged, unlike in codeOf and CodeToKV, which turn
        // them into spaces.
        QCOMPARE(qb::TextCodec::toCp1251(chars), all);
    }

    // The table is the program's own, as a Qt without ICU has no such codec;
    // where Qt has one, both agree on every byte and on every UTF-16 unit.
    void agreesWithQtsCodec()
    {
        QStringDecoder decoder("windows-1251");
        QStringEncoder encoder("windows-1251");
        if (!decoder.isValid() || !encoder.isValid())
            QSKIP("this Qt has no windows-1251 codec");
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        QCOMPARE(qb::TextCodec::fromCp1251(all), QString(decoder.decode(all)));
        // Surrogates are skipped because half a pair is not a character. The rest are converted
        // one at a time, so a mismatch names its code point.
        for (int u = 1; u < 0x10000; ++u) {
            const QChar c{char16_t(u)};
            if (c.isSurrogate())
                continue;
            const QByteArray ours = qb::TextCodec::toCp1251(QString(c));
            QCOMPARE(ours.size(), 1);
            // A new encoder for each unit keeps state from an earlier conversion out of this one.
            QStringEncoder qtEncoder("windows-1251");
            const QByteArray theirs = qtEncoder.encode(QString(c));
            // A "?" from toCp1251 means that the character has no code, except for the question
            // mark itself. With a code both results must be the same byte; without one Qt's byte
            // may differ from ours, so it is only checked that it does not decode back to the
            // character.
            if (ours != "?" || u == u'?') {
                QVERIFY2(theirs == ours, qPrintable(QStringLiteral("U+%1").arg(u, 4, 16)));
            } else {
                // No code here: Qt has none either, whatever stand-in it writes.
                QStringDecoder back("windows-1251");
                QVERIFY2(QString(back.decode(theirs)) != QString(c),
                         qPrintable(QStringLiteral("U+%1").arg(u, 4, 16)));
            }
        }
    }
};

// Supplies a main() that runs the tests without a GUI. The .moc include below is needed because a
// class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
