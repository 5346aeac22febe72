// qbtool check: the findings on stores, and the command as users run it.

#include "base/BaseFile.h"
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

using Question = QStringList; // text and four answers, the correct one first

void fill(QuestionStore& store, const QList<Question>& questions)
{
    store.freeAll();
    for (int i = 0; i < questions.size(); ++i) {
        const int n = i + 1;
        store.QuestText[n] = questions[i].value(0);
        for (int a = 0; a < 4; ++a)
            store.QuestVersions[n][a] = questions[i].value(a + 1);
        store.QuestReady[n] = 1;
    }
    store.setCount(int(questions.size()));
}

std::unique_ptr<QuestionStore> makeStore(const QList<Question>& questions)
{
    auto store = std::make_unique<QuestionStore>();
    fill(*store, questions);
    return store;
}

Question q(const QString& text, int variant = 0)
{
    const QString v = QString::number(variant);
    return {text, u"верно "_s + v, u"нет "_s + v, u"мимо "_s + v, u"вряд ли "_s + v};
}

// "file:number:kind" of every finding, in output order.
QStringList summary(const std::vector<Finding>& findings)
{
    QStringList out;
    for (const Finding& f : findings)
        out << QString::number(f.place.file) + u':' + QString::number(f.place.number) + u':' +
                   kindName(f.kind);
    return out;
}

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
    void fold_data();
    void fold();
    void findings_data();
    void findings();
    void repeatsAcrossBases();
    void lineLengthAgreesWithWriter_data();
    void lineLengthAgreesWithWriter();

    void command_data();
    void command();
    void partlyDecodableBase();
    void json();

private:
    QTemporaryDir m_dir;
};

void TestCheck::fold_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("case") << u"Столица ФРАНЦИИ"_s << u"столица франции"_s << true;
    QTest::newRow("yo") << u"Ёлка и ёж"_s << u"елка и еж"_s << true;
    QTest::newRow("spaces and punctuation runs")
        << u"  Кто — автор «Войны и мира»?!"_s << u"кто автор войны и мира"_s << true;
    QTest::newRow("a hyphen splits words like a space")
        << u"Ростов-на-Дону"_s << u"Ростов на Дону"_s << true;
    QTest::newRow("different letters") << u"Сколько будет 2"_s << u"Сколько будет 3"_s << false;
    QTest::newRow("words run together differ") << u"на до"_s << u"надо"_s << false;
}

void TestCheck::fold()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(foldText(a) == foldText(b), same);
    QVERIFY(!foldText(a).startsWith(u' ') && !foldText(a).endsWith(u' '));
}

void TestCheck::findings_data()
{
    QTest::addColumn<QList<Question>>("questions");
    QTest::addColumn<QString>("count"); // empty: the right one
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("clean") << QList<Question>{q(u"Первый?"_s, 1), q(u"Второй?"_s, 2)} << QString()
                           << QStringList{};
    QTest::newRow("repeat after folding")
        << QList<Question>{q(u"Кто написал «Онегина»?"_s, 1), q(u"Другой"_s, 2),
                           q(u"кто  написал Онегина"_s, 3)}
        << QString() << QStringList{u"0:1:repeat"_s, u"0:3:repeat"_s};
    QTest::newRow("empty and blank texts")
        << QList<Question>{{u" "_s, u"а"_s, QString(), u"в"_s, u"г"_s}} << QString()
        << QStringList{u"0:1:empty"_s, u"0:1:empty"_s};
    QTest::newRow("two equal answers, one finding")
        << QList<Question>{{u"В?"_s, u"Париж"_s, u"Лондон"_s, u"париж."_s, u"Рим"_s}} << QString()
        << QStringList{u"0:1:answers"_s};
    QTest::newRow("two pairs of equal answers")
        << QList<Question>{{u"В?"_s, u"а"_s, u"б"_s, u"А"_s, u"Б"_s}} << QString()
        << QStringList{u"0:1:answers"_s, u"0:1:answers"_s};
    QTest::newRow("characters saving changes")
        << QList<Question>{{u"Смайл ☺?"_s, u"а\tб"_s, u"😀"_s, u"в"_s, u"строка\r\nдве"_s}}
        << QString()
        << QStringList{u"0:1:charset"_s, u"0:1:charset"_s, u"0:1:charset"_s, u"0:1:charset"_s};
    QTest::newRow("count text off")
        << QList<Question>{q(u"Один"_s)} << u"2"_s << QStringList{u"0:0:count"_s};
}

void TestCheck::findings()
{
    QFETCH(QList<Question>, questions);
    QFETCH(QString, count);
    QFETCH(QStringList, expected);
    auto store = makeStore(questions);
    if (!count.isEmpty())
        store->QuestText[0] = count;
    BaseChecker checker;
    checker.check(*store);
    QCOMPARE(summary(checker.finish()), expected);
    QCOMPARE(checker.questions(), int(questions.size()));
}

void TestCheck::repeatsAcrossBases()
{
    auto a = makeStore({q(u"Общий вопрос"_s, 1), q(u"Только в первой"_s, 2)});
    auto b = makeStore({q(u"Только во второй"_s, 3), q(u"ОБЩИЙ ВОПРОС!"_s, 4)});
    auto c = makeStore({q(u"Общий вопрос."_s, 5)});
    BaseChecker checker;
    checker.check(*a);
    checker.check(*b);
    checker.check(*c);
    const auto findings = checker.finish();
    QCOMPARE(summary(findings), (QStringList{u"0:1:repeat"_s, u"1:2:repeat"_s, u"2:1:repeat"_s}));
    // Each place names all the others.
    QCOMPARE(findings[1].others.size(), 2);
    QCOMPARE(findings[1].others[0].file, 0);
    QCOMPARE(findings[1].others[0].number, 1);
    QCOMPARE(findings[1].others[1].file, 2);
    QCOMPARE(checker.bases(), 3);
}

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
        << 1
        << QStringList{u"0:1: вопрос повторяется: 1:1"_s, u"0:2: пустой ответ 4"_s,
                       u"1:1: вопрос повторяется: 0:1"_s};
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
    QCOMPARE(findings.size(), 3);
    const QJsonObject first = findings[0].toObject();
    QCOMPARE(first[u"file"_s].toString(), a);
    QCOMPARE(first[u"number"_s].toInt(), 1);
    QCOMPARE(first[u"kind"_s].toString(), u"repeat"_s);
    QCOMPARE(first[u"others"_s].toArray(),
             (QJsonArray{QJsonObject{{u"file"_s, b}, {u"number"_s, 1}}}));
    QCOMPARE(findings[1].toObject()[u"kind"_s].toString(), u"answers"_s);
    QCOMPARE(doc[u"summary"_s].toObject(),
             (QJsonObject{
                 {u"bases"_s, 2}, {u"questions"_s, 3}, {u"findings"_s, 3}, {u"unreadable"_s, 0}}));
    QCOMPARE(doc[u"bases"_s].toArray().size(), 2);
}

QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
