// A large base is loaded in shares cut by bytes, each found and decoded on a
// thread of its own. Wherever the cuts fall, the store, the failures and the
// result are those of a load that reads the file from its start as one.
#include "BaseTestSupport.h"

#include "base/LoadThreads.h"

#include <QtTest>

using namespace qb::test;
using qb::Parts::Answer;
using qb::Parts::Information;
using qb::Parts::QuestText;

namespace {

// One load's environment and its outcome. Every instance gets an environment of its own from
// makeEnv(), so two loads can be compared without sharing a store.
struct Loaded
{
    std::unique_ptr<BaseEnv> env = makeEnv();
    qb::LoadResult result;
};

// A realistic question n, all five fields its own.
QByteArray record(int n)
{
    // The number goes into the question and into one wrong answer, so a record stored in the wrong
    // place differs from the one expected there.
    const QString q = QStringLiteral("Вопрос %1: кто написал «Мастера и Маргариту», 1940?").arg(n);
    // Each field follows its own marker byte, \x01 for the question and \x02 to \x05 for the
    // answers. The four leading spaces matter to the rows below: spaces plus first marker make 5
    // bytes, which is what q6.mid(5) skips.
    return "    \x01" + kv(q, QuestText) + '\x02' + kv(QStringLiteral("Булгаков"), Answer) +
           '\x03' + kv(QStringLiteral("Пастернак %1").arg(n), Answer) + '\x04' +
           kv(QStringLiteral("Набоков"), Answer) + '\x05' + kv(QStringLiteral("Ильф"), Answer);
}

// Both ends are included, and each record ends in CR LF. Rows that chop one or two bytes off the
// end rely on that.
QByteArray records(int from, int to)
{
    QByteArray out;
    for (int n = from; n <= to; ++n)
        out += record(n) + "\r\n";
    return out;
}

QByteArray infoLine(const QByteArray& key, const QString& value)
{
    return "    " + key + '=' + kv(value, Information) + "\r\n";
}

// `before` and `after` padded with lines outside every section (which the
// loader passes over) so that the file's middle, where a cut into two shares
// falls, is exactly where they meet.
QByteArray cutBetween(QByteArray before, QByteArray after)
{
    // Returns exactly `bytes` bytes in lines of at most 200, line end included: 450 gives 200, 200
    // and 50. A remainder of 1 has no room for CR LF and becomes a lone CR.
    const auto pad = [](qsizetype bytes) {
        QByteArray out;
        while (bytes > 0) {
            const qsizetype line = std::min<qsizetype>(bytes, 200);
            out += QByteArray(std::max<qsizetype>(line - 2, 0), 'x') +
                   QByteArray("\r\n", line >= 2 ? 2 : line);
            bytes -= line;
        }
        return out;
    };
    // The padding goes on the outer side of the shorter part, so the join itself is not disturbed.
    // With 300 bytes before and 1000 after, 700 go in front and the parts meet at byte 1000 of
    // 2000.
    if (before.size() < after.size())
        before = pad(after.size() - before.size()) + before;
    else
        after += pad(before.size() - after.size());
    return before + after;
}

// Names the first thing in which two loads differ, or returns an empty string when they agree.
QString firstDifference(const Loaded& a, const Loaded& b)
{
    if (a.env->sink.numbers() != b.env->sink.numbers())
        return QStringLiteral("failures");
    // The order matters: once has_value() is known to be equal, a failure in `a` means there is
    // one in `b` too, so both can be dereferenced.
    if (a.result.end != b.result.end || a.result.flagged != b.result.flagged ||
        a.result.recordsWhole != b.result.recordsWhole ||
        a.result.failure.has_value() != b.result.failure.has_value() ||
        (a.result.failure && a.result.failure->number != b.result.failure->number))
        return QStringLiteral("the result");
    if (a.env->fields.ZeroInfo != b.env->fields.ZeroInfo ||
        a.env->fields.NumSelQuest != b.env->fields.NumSelQuest ||
        a.env->codec.DecodeOk != b.env->codec.DecodeOk)
        return QStringLiteral("the fields");
    if (a.env->store.BaseInformation != b.env->store.BaseInformation)
        return QStringLiteral("the information");
    const qb::QuestionStore& s = a.env->store;
    const qb::QuestionStore& t = b.env->store;
    // Compares every number from 0 to MaxQuest, not just those the file fills, so an old question
    // left behind by only one of the loads is found too.
    for (int n = 0; n <= qb::MaxQuest; ++n) {
        if (s.QuestText[n] != t.QuestText[n] || s.QuestVersions[n] != t.QuestVersions[n] ||
            s.QuestReady[n] != t.QuestReady[n])
            return QStringLiteral("number %1").arg(n);
    }
    return {};
}

} // namespace

class TestLoadShares : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before each use, so every row writes a file of its own name.
    int m_fileNo = 0;

    // A load of `path` in shares of at least `shareBytes`, into a store that
    // held other questions.
    static void load(Loaded& loaded, const QString& path, qint64 shareBytes)
    {
        // Both loads start from the same old questions, at the low numbers, in the middle and at
        // the very last one.
        for (int n : {1, 2, 3, 500, qb::MaxQuest})
            putQuestion(loaded.env->store, n, QStringLiteral("старый %1").arg(n),
                        QStringLiteral("а"), QStringLiteral("б"), QString(), QStringLiteral("г"));
        loaded.env->fields.BaseName = path;
        // The share size is set outside the environment, so it must be in place before LoadBase()
        // and is put back to 0 afterwards, lest it carry over into a later load.
        qb::load::setShareBytes(shareBytes);
        loaded.result = loaded.env->file.LoadBase();
        qb::load::setShareBytes(0);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row is one whole file. Most are built by cutBetween, whose second argument begins at
    // the byte where the second of two equal shares would start.
    void sameAsOneShare_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray head = "Section Questions\r\n";
        const QByteArray end = "End Section\r\n";
        const QByteArray q6 = record(6);
        const qsizetype mid = q6.size() / 2;
        const QByteArray info = "Section Informations\r\n" +
                                infoLine("Author", QStringLiteral("Ольга Сергеевна Ким")) +
                                infoLine("Year", QStringLiteral("2011")) + end;

        QTest::newRow("cut inside a question's text") << cutBetween(
            head + records(1, 5) + q6.left(mid), q6.mid(mid) + "\r\n" + records(7, 40) + end);
        QTest::newRow("cut at a CR")
            << cutBetween(head + records(1, 5) + q6, "\r\n" + records(7, 40) + end);
        // Dropping the last byte leaves question 6 ending in CR, and its LF opens the second part.
        QTest::newRow("cut between CR and LF")
            << cutBetween(head + records(1, 6).chopped(1), "\n" + records(7, 40) + end);
        QTest::newRow("cut at a line's start")
            << cutBetween(head + records(1, 6), records(7, 40) + end);
        QTest::newRow("cut just after a marker") << cutBetween(
            head + records(1, 5) + "    \x01", q6.mid(5) + "\r\n" + records(7, 40) + end);
        // Only the records lose their LF; the section's first and last lines keep CR LF.
        QByteArray crOnly = records(1, 40);
        crOnly.replace("\r\n", "\r");
        QTest::newRow("CR-only line ends") << cutBetween(head + crOnly.left(crOnly.size() / 2),
                                                         crOnly.mid(crOnly.size() / 2) + end);
        QTest::newRow("LF inside a field at the cut")
            << cutBetween(head + records(1, 5) + q6.left(mid) + '\n',
                          q6.mid(mid) + "\r\n" + records(7, 40) + end);
        QTest::newRow("answers on the line after their question")
            << cutBetween(head + records(1, 5) + "    \x01" +
                              kv(QStringLiteral("Чей портрет?"), QuestText) + "\r\n",
                          "    \x02" + kv(QStringLiteral("Репина"), Answer) + '\x05' +
                              kv(QStringLiteral("Серова"), Answer) + "\r\n" + records(7, 40) + end);
        QTest::newRow("cut inside the information before the questions") << cutBetween(
            "Section Informations\r\n" + infoLine("Author", QStringLiteral("Ким")),
            infoLine("Year", QStringLiteral("2011")) + end + head + records(1, 40) + end);
        QTest::newRow("cut before the questions section")
            << cutBetween(info, head + records(1, 40) + end);
        QTest::newRow("information after the questions, past the cut")
            << cutBetween(head + records(1, 20), records(21, 30) + end + info);
        QTest::newRow("cut inside the information after the questions")
            << cutBetween(head + records(1, 40) + end + "Section Informations\r\n" +
                              infoLine("Author", QStringLiteral("Ким")),
                          infoLine("Site", QStringLiteral("www.example.ru")) + end);
        QTest::newRow("a second questions section past the cut")
            << cutBetween(head + records(1, 20) + end, "\r\n" + head + records(21, 40) + end);
        // The failing question stands where question 26 would, with decodable text ahead of the
        // group that overflows.
        QTest::newRow("a question fails to decode past the cut")
            << cutBetween(head + records(1, 20),
                          records(21, 25) + "    \x01" + kv(QStringLiteral("Сбой"), QuestText) +
                              overflowGroup(QuestText) + "\r\n" + records(27, 40) + end);
        QTest::newRow("a question fails to decode before the cut") << cutBetween(
            head + records(1, 3) + "    \x01" + overflowGroup(QuestText) + "\r\n" + records(5, 20),
            records(21, 40) + end);
        QTest::newRow("a line too long past the cut") << cutBetween(
            head + records(1, 20), records(21, 22) + QByteArray(qb::MaxTextLength + 1, 'z') +
                                       "\r\n" + records(23, 40) + end);
        // Neither part ends its line at the cut, so the two runs form a single line of 40000
        // bytes, which must exceed MaxTextLength for the row to mean what it says.
        QTest::newRow("a line too long across the cut")
            << cutBetween(head + records(1, 20) + QByteArray(20000, 'z'),
                          QByteArray(20000, 'z') + "\r\n" + records(21, 40) + end);
        QTest::newRow("an answer before any question, past the cut") << cutBetween(
            head, "    \x02" + kv(QStringLiteral("ответ"), Answer) + "\r\n" + records(1, 40) + end);
        // 32 characters repeated 400 times make 12800. The encoded text is split at byte 12000,
        // and the two pieces join up again without loss.
        const QString longText = QStringLiteral("Долгий вопрос о «Войне и мире»? ").repeated(400);
        QTest::newRow("a question longer than several shares") << cutBetween(
            head + records(1, 10) + "    \x01" + kv(longText, QuestText).left(12000),
            kv(longText, QuestText).mid(12000) + "\x02" + kv(QStringLiteral("Толстой"), Answer) +
                "\r\n" + records(12, 40) + end);
        QTest::newRow("question markers outside the questions section")
            << cutBetween("\x01" + kv(QStringLiteral("не вопрос"), QuestText) + "\r\n" + info +
                              head + records(1, 20),
                          records(21, 40) + end + "  \x01\x02\r\n");
        QTest::newRow("no line end after the last question")
            << cutBetween(head + records(1, 20), records(21, 40).chopped(2));
        // The parts are equally long, so no padding is added and the cut falls exactly where the
        // second information section starts.
        QTest::newRow("information only") << cutBetween(info, info);
        QByteArray many;
        for (int n = 1; n <= qb::MaxQuest + 1; ++n)
            many += "\x01" + kv(QStringLiteral("в%1").arg(n), QuestText) + "\r\n";
        QTest::newRow("one question more than a base holds")
            << cutBetween(head + many.left(many.size() / 2), many.mid(many.size() / 2) + end);
        // Searching back from size - 3 skips the final CR LF and finds the one before it; adding 2
        // keeps that line end. Just the last question goes, leaving MaxQuest of them.
        QByteArray full = head + many.left(many.lastIndexOf("\r\n", many.size() - 3) + 2) + end;
        QTest::newRow("as many questions as a base holds") << full;
    }
    void sameAsOneShare()
    {
        QFETCH(QByteArray, file);
        const QString path = m_dir.filePath(QStringLiteral("base%1.qb0").arg(++m_fileNo));
        QVERIFY(writeAll(path, file));
        const qint64 size = file.size();
        Loaded whole;
        // A share larger than the file cannot be filled, so this load takes the file as one and
        // serves as the reference.
        load(whole, path, size + 1);
        // Two shares cut where the row says, many cut anywhere, and sizes
        // around one share.
        for (qint64 shareBytes : {size / 2, size / 6, size / 5 + 3, size / 3 - 1, size - 1, size}) {
            Loaded shared;
            // For a file of 1000 bytes the sizes are 500, 166, 203, 332, 999 and 1000. The lower
            // bound keeps a very small file from yielding 0, the value load() uses to reset the
            // setting.
            load(shared, path, std::max<qint64>(shareBytes, 1));
            const QString difference = firstDifference(shared, whole);
            QVERIFY2(difference.isEmpty(),
                     qPrintable(QStringLiteral("shares of %1 bytes of %2: %3 differs")
                                    .arg(shareBytes)
                                    .arg(size)
                                    .arg(difference)));
        }
    }
};

QTEST_GUILESS_MAIN(TestLoadShares)
#include "tst_loadshares.moc"
