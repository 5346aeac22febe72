/*
 * Fills question stores with generated sample bases and checks their shape, their repeatability
 * and a round trip through a base file. Each test builds its own stores, so the slots share no
 * state and can run in any order. Two helpers carry the repeated checks: one compares whole
 * stores, the other tests whether a text fits the codec.
 */
#include "tools/SampleBase.h"

#include "TestDoubles.h"
#include "base/BaseFile.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool sameQuestions(const qb::QuestionStore& a, const qb::QuestionStore& b)
{
    // Runs from slot 0, which holds the question count as text, so bases of different length
    // differ at once.
    for (int n = 0; n <= qb::MaxQuest; ++n) {
        if (a.QuestText[n] != b.QuestText[n] || a.QuestVersions[n] != b.QuestVersions[n] ||
            a.QuestReady[n] != b.QuestReady[n])
            return false;
    }
    return a.BaseInformation == b.BaseInformation;
}

// Every character has a Windows-1251 code the codec can split with any count.
bool encodable(const QString& text)
{
    for (const QChar c : text) {
        const int code = qb::TextCodec::codeOf(c);
        // A '?' code counts only for a real question mark; for another character it means the
        // codec had no code of its own.
        if (code < 32 || (code == '?' && c != u'?'))
            return false;
    }
    return true;
}

} // namespace

class TestSampleBase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void fillsNumbersOneToCount_data();
    void fillsNumbersOneToCount();
    void looksLikeARealBase();
    void sameSeedSameBase();
    void survivesWriteAndLoad();
};

void TestSampleBase::fillsNumbersOneToCount_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("hundred") << 100;
    QTest::newRow("full") << qb::MaxQuest;
}

void TestSampleBase::fillsNumbersOneToCount()
{
    QFETCH(int, count);
    qb::QuestionStore store;
    // Leftovers of a bigger base must go.
    qb::fillSampleBase(store, 200, 1);
    // With count 100, slots 101 to 200 still hold the first fill's text unless this call clears
    // them.
    qb::fillSampleBase(store, count, 2);

    QCOMPARE(store.QuestText[0], QString::number(count));
    for (int n = 1; n <= qb::MaxQuest; ++n) {
        QCOMPARE(store.isReady(n), n <= count);
        if (n > count) {
            QVERIFY(store.QuestText[n].isEmpty());
            QVERIFY(store.QuestVersions[n][0].isEmpty());
        }
    }
    QCOMPARE(store.BaseInformation[qb::Version], qb::editorVersionText());
    // Walks the enum values from Author to Site, so the fields between them must stay contiguous.
    for (int f = qb::Author; f <= qb::Site; ++f)
        QVERIFY(!store.BaseInformation[f].isEmpty());
}

void TestSampleBase::looksLikeARealBase()
{
    qb::QuestionStore store;
    constexpr int count = 2000;
    qb::fillSampleBase(store, count, 42);
    qint64 questionChars = 0;
    qint64 answerChars = 0;
    bool digits = false;
    bool commas = false;
    for (int n = 1; n <= count; ++n) {
        const QString& text = store.QuestText[n];
        QVERIFY2(encodable(text), qPrintable(text));
        QVERIFY(text.endsWith(u'?'));
        // Ё and ё are listed apart because they lie outside the ranges А-Я and а-я.
        QVERIFY(text.contains(QRegularExpression(u"^[А-ЯЁ][а-яё]* "_s)));
        questionChars += text.size();
        digits = digits || text.contains(QRegularExpression(u"\\d"_s));
        commas = commas || text.contains(u", "_s);
        const auto& answers = store.QuestVersions[n];
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(encodable(answers[i]), qPrintable(answers[i]));
            QVERIFY(!answers[i].isEmpty());
            answerChars += answers[i].size();
            // Compares with earlier answers only, which covers all six pairs of the four.
            for (int j = 0; j < i; ++j)
                QVERIFY2(answers[i] != answers[j], qPrintable(answers[i]));
        }
    }
    // One question with a digit and one with a comma are enough in the whole base.
    QVERIFY(digits && commas);
    const double perQuestion = double(questionChars) / count;
    // There are 4 * 2000 = 8000 answers, so the bounds below allow 96000 to 224000 characters in
    // total, both ends excluded.
    const double perAnswer = double(answerChars) / (4 * count);
    QVERIFY2(perQuestion > 105 && perQuestion < 140, qPrintable(QString::number(perQuestion)));
    QVERIFY2(perAnswer > 12 && perAnswer < 28, qPrintable(QString::number(perAnswer)));
}

void TestSampleBase::sameSeedSameBase()
{
    qb::QuestionStore a;
    qb::QuestionStore b;
    qb::fillSampleBase(a, 500, 7);
    qb::fillSampleBase(b, 500, 7);
    QVERIFY(sameQuestions(a, b));
    qb::fillSampleBase(b, 500, 8);
    QVERIFY(!sameQuestions(a, b));
    // A fixed seed gives a fixed text (the benchmark relies on it).
    qb::fillSampleBase(b, 1, 7);
    // Store a still holds the 500-question base, so question 1 must not depend on the count.
    QCOMPARE(b.QuestText[1], a.QuestText[1]);
}

// The sample's characters (ё, «», —, №) go through the file format unchanged.
void TestSampleBase::survivesWriteAndLoad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qb::QuestionStore sample;
    qb::fillSampleBase(sample, 1000, 3);

    // The file works on a copy, which keeps the sample untouched for the final comparison.
    qb::QuestionStore store = sample;
    qb::BaseFields fields;
    qb::test::RecordingSink sink;
    qb::TextCodec codec(sink);
    qb::BaseFile file(store, fields, codec, sink);
    fields.BaseName = dir.filePath(u"sample.qb3"_s);
    const auto failure = file.WriteBase();
    QVERIFY2(!failure, failure ? qPrintable(failure->text()) : "");
    file.LoadBase();
    // The sink served both the write and the load, so neither may have reported anything.
    QCOMPARE(sink.texts(), QStringList());
    QVERIFY(sameQuestions(store, sample));
}

QTEST_GUILESS_MAIN(TestSampleBase)
#include "tst_samplebase.moc"
