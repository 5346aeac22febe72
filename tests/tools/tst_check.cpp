// qbtool check as users run it, and the line lengths it predicts for the writer.

#include "base/BaseFile.h"
#include "check/CheckFixtures.h"
#include "tools/BaseCheck.h"
#include "tools/BaseIo.h"
#include "tools/ToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::tool;
using namespace qb::test;

namespace {

QString writeBase(const QString& path, const QList<Question>& questions)
{
    auto disk = std::make_unique<BaseOnDisk>();
    fill(disk->store(), questions);
    const auto failure = disk->write(path);
    return failure ? failure->text() : QString();
}

} // namespace

class TestCheck : public QObject
{
    Q_OBJECT

private slots:
    void lineLengthAgreesWithWriter_data();
    void lineLengthAgreesWithWriter();

    void command_data();
    void command();
    void partlyDecodableBase();
    void json();
    void manyCopies_data();
    void manyCopies();

private:
    QTemporaryDir m_dir;
};

// The check's idea of the line length must be the writer's: a question one
// character over the limit fails the save exactly where the check says so.
void TestCheck::lineLengthAgreesWithWriter_data()
{
    QTest::addColumn<QString>("unit"); // what the question text repeats
    QTest::addColumn<int>("units");
    QTest::addColumn<bool>("tooLong");
    // 4 spaces + 5 markers + 2 bytes a character: 16379 characters fit in all.
    const int fit = (MaxTextLength - 9) / 2 - 4; // four one-letter answers
    QTest::newRow("at the limit") << u"я"_s << fit << false;
    QTest::newRow("one over") << u"я"_s << fit + 1 << true;
    QTest::newRow("CR LF is one character") << u"\r\n"_s << fit << false;
    QTest::newRow("a surrogate pair is one character") << u"😀"_s << fit + 1 << true;
}

void TestCheck::lineLengthAgreesWithWriter()
{
    QFETCH(QString, unit);
    QFETCH(int, units);
    QFETCH(bool, tooLong);
    auto disk = std::make_unique<BaseOnDisk>();
    QuestionStore& store = disk->store();
    fill(store, {{unit.repeated(units), u"а"_s, u"б"_s, u"в"_s, u"г"_s}});

    BaseChecker checker;
    checker.check(store);
    const QStringList kinds = summary(checker.finish());
    QCOMPARE(kinds.contains(u"0:1:length"_s), tooLong);
    const auto failure = disk->write(m_dir.filePath(u"long.qb0"_s));
    QCOMPARE(failure.has_value(), tooLong);
}

// ---------------------------------------------------------------------------
// The command

void TestCheck::command_data()
{
    QTest::addColumn<QList<QList<Question>>>("bases");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // "N: text start" per finding, base index first
    QTest::newRow("clean") << QList<QList<Question>>{{q(u"А?"_s)}, {q(u"Б?"_s)}} << 0
                           << QStringList{};
    QTest::newRow("repeat across files and an empty answer")
        << QList<QList<Question>>{{q(u"Общий?"_s), {u"Пусто?"_s, u"а"_s, u"б"_s, u"в"_s, u""_s}},
                                  {q(u"общий"_s)}}
        << 1 << QStringList{u"0:1: вопрос повторяется: 1:1"_s, u"0:2: пустой ответ 4"_s};
    QTest::newRow("three copies: one line naming the other two")
        << QList<QList<Question>>{{q(u"Тот же?"_s), q(u"Иной"_s)}, {q(u"иной"_s), q(u"тот же"_s)}}
        << 1 << QStringList{u"0:1: вопрос повторяется: 1:2"_s, u"0:2: вопрос повторяется: 1:1"_s};
}

void TestCheck::command()
{
    QFETCH(QList<QList<Question>>, bases);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QStringList files;
    for (int i = 0; i < bases.size(); ++i) {
        files << m_dir.filePath(u"база %1.qb%1"_s.arg(i));
        QCOMPARE(writeBase(files.last(), bases[i]), QString());
    }
    const ToolRun r = runQbtool(QStringList{u"check"_s} + files);
    QCOMPARE(r.exitCode, exitCode);
    QStringList out = r.out.split(u'\n');
    QCOMPARE(out.takeLast(), QString()); // every line ends
    const QString last = out.takeLast();
    QVERIFY2(last.startsWith(u"Проверено баз: %1, вопросов: "_s.arg(bases.size())),
             qPrintable(last));
    QVERIFY(last.endsWith(u"замечаний: "_s + QString::number(lines.size())));
    // Real file names in place of the indexes.
    QStringList expected;
    for (QString line : lines) {
        for (int i = 0; i < files.size(); ++i)
            line.replace(QRegularExpression(u"(^|: )%1:"_s.arg(i)), u"\\1"_s + files[i] + u':');
        expected << line;
    }
    QCOMPARE(out, expected);
}

// A record that does not decode: what comes before it is checked, the count
// text (the file's record count) no longer matches, and the file is reported
// unreadable at that record.
void TestCheck::partlyDecodableBase()
{
    const QString file = m_dir.filePath(u"broken.qb0"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Section Questions\r\n"
            "    \x01\x02\x03\x04\x05\r\n"
            "    \x01\xff\xff\x02\x03\x04\x05\r\n"
            "End Section\r\n");
    f.close();
    const QString missing = m_dir.filePath(u"missing.qb0"_s);
    const ToolRun r = runQbtool({u"check"_s, file, missing});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.out.contains(file + u":0: счётчик вопросов «2» не совпадает"_s), qPrintable(r.out));
    QVERIFY2(r.out.contains(file + u":2: не читается: "_s), qPrintable(r.out));
    QVERIFY2(r.out.contains(missing + u":0: не читается: Файл не найден (№53)."_s),
             qPrintable(r.out));
    QVERIFY(r.out.contains(u"не прочитано файлов: 2"_s));
}

void TestCheck::json()
{
    const QString a = m_dir.filePath(u"a.qb1"_s);
    const QString b = m_dir.filePath(u"b.qb2"_s);
    QCOMPARE(writeBase(a, {q(u"Повтор"_s), {u"Ответы"_s, u"да"_s, u"Да"_s, u"нет"_s, u"не"_s}}),
             QString());
    QCOMPARE(writeBase(b, {q(u"повтор?"_s)}), QString());
    const ToolRun r = runQbtool({u"check"_s, u"--json"_s, a, b});
    QCOMPARE(r.exitCode, 1);
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray findings = doc[u"findings"_s].toArray();
    QCOMPARE(findings.size(), 2);
    const QJsonObject first = findings[0].toObject();
    QCOMPARE(first[u"file"_s].toString(), a);
    QCOMPARE(first[u"number"_s].toInt(), 1);
    QCOMPARE(first[u"kind"_s].toString(), u"repeat"_s);
    QCOMPARE(first[u"others"_s].toArray(),
             (QJsonArray{QJsonObject{{u"file"_s, b}, {u"number"_s, 1}}}));
    QCOMPARE(findings[1].toObject()[u"kind"_s].toString(), u"answers"_s);
    QCOMPARE(doc[u"summary"_s].toObject(),
             (QJsonObject{
                 {u"bases"_s, 2}, {u"questions"_s, 3}, {u"findings"_s, 2}, {u"unreadable"_s, 0}}));
    QCOMPARE(doc[u"bases"_s].toArray().size(), 2);
}

// Thousands of copies of a question: one finding naming every other copy once,
// as text and as JSON (each copy named once per copy would be millions).
void TestCheck::manyCopies_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

void TestCheck::manyCopies()
{
    QFETCH(bool, json);
    constexpr int Copies = 5000;
    QList<Question> questions;
    for (int i = 0; i < Copies; ++i)
        questions << q(u"Копия вопроса"_s, i);
    const QString file = m_dir.filePath(u"copies.qb3"_s);
    QCOMPARE(writeBase(file, questions), QString());
    const ToolRun r = runQbtool(json ? QStringList{u"check"_s, u"--json"_s, file}
                                     : QStringList{u"check"_s, file});
    QCOMPARE(r.exitCode, 1);
    QStringList named;
    if (json) {
        const QJsonArray findings =
            QJsonDocument::fromJson(r.out.toUtf8()).object()[u"findings"_s].toArray();
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings[0].toObject()[u"number"_s].toInt(), 1);
        for (const auto& other : findings[0].toObject()[u"others"_s].toArray())
            named << QString::number(other.toObject()[u"number"_s].toInt());
    } else {
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QString prefix = file + u":1: вопрос повторяется: "_s;
        QVERIFY(lines[0].startsWith(prefix));
        for (const QString& place : lines[0].mid(prefix.size()).split(u", "_s))
            named << place.section(u':', -1);
        QVERIFY(lines[1].endsWith(u"замечаний: 1"_s));
    }
    QStringList expected;
    for (int n = 2; n <= Copies; ++n)
        expected << QString::number(n);
    QCOMPARE(named, expected);
}

QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
