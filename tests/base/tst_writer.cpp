// The bytes the writer produces: line structure, field order, record layout,
// version and closing lines.

#include "BaseTestSupport.h"

#include "base/AppInfo.h"

#include <QtTest>

using namespace qb::test;
using qb::Parts::Answer;
using qb::Parts::Information;
using qb::Parts::QuestText;

namespace {

// A line "<prefix><encoded value>": checks the prefix and returns the decoded value.
QString valueOf(const QByteArray& line, const QByteArray& prefix, int parts)
{
    // QCOMPARE returns without a value and cannot stand in a function that returns a QString. A
    // bracketed text is returned instead, which then fails the caller's comparison and shows the
    // reason in its output.
    if (!line.startsWith(prefix)) {
        qWarning() << "line does not start with" << prefix << ":" << line.left(40);
        return QStringLiteral("<wrong prefix>");
    }
    bool ok = false;
    // parts is the number of bytes each character takes in the encoded value; the size checks in
    // the tests below rest on it.
    const QString value = unkv(line.mid(prefix.size()), parts, &ok);
    if (!ok)
        return QStringLiteral("<bad encoding>");
    return value;
}

// Splits a record line into its five decoded fields; empty list if malformed.
QStringList recordFields(const QByteArray& line)
{
    // A record starts with four spaces and the byte 01, so the first field begins at offset 5.
    if (!line.startsWith("    \x01"))
        return {};
    QStringList fields;
    qsizetype from = 5;
    // Markers 02 to 05 end the first four fields. There is no byte 06 in the layout: the sixth
    // value only stands for the end of the line, which closes the fifth field.
    for (int marker = 2; marker <= 6; ++marker) {
        const qsizetype to = marker <= 5 ? line.indexOf(char(marker), from) : line.size();
        if (to < 0)
            return {};
        bool ok = false;
        // The question text and the answers use different encoded widths; only the field ended by
        // marker 02 is the question.
        fields << unkv(line.mid(from, to - from), marker == 2 ? QuestText : Answer, &ok);
        if (!ok)
            return {};
        // Skips the marker. For a record with nothing between its markers, from goes 5, 6, 7, 8, 9
        // and gives five empty fields, which differs from the empty list returned for a malformed
        // line.
        from = to + 1;
    }
    return fields;
}

// Returns an empty array on failure, after printing the reason, so tests can go straight to
// checking the lines. Tests that expect a refusal call buildFile() themselves.
QByteArray build(BaseEnv& env)
{
    QByteArray out;
    const std::optional<qb::Failure> failure = env.file.buildFile(out);
    if (failure)
        qWarning() << "buildFile failed:" << failure->text();
    return failure ? QByteArray() : out;
}

} // namespace

// Most tests fill the store of a new base, build the file in memory with build() and take it apart
// with crlfLines(), valueOf() and recordFields(). Scrambling changes the encoded bytes from one
// build to the next, so encoded values are compared after decoding, and only lengths, markers and
// plain lines are compared as they stand. The last two tests write through WriteBase() to a real
// file.
class TestWriter : public QObject
{
    Q_OBJECT

private slots:
    void fixedTexts()
    {
        QCOMPARE(qb::editorVersionText(), QStringLiteral("0.07.2"));
        QCOMPARE(qb::appTitle(), QStringLiteral("Тривикон! Редактор баз вопросов"));
        // The closing line splits the version differently from editorVersionText(): "0.07" and
        // then the revision 2 as a separate word, with two spaces before the version.
        QCOMPARE(qb::closingLine(),
                 QStringLiteral("Эта база вопросов создана в \"Тривикон! Редактор баз "
                                "вопросов\"  Версия 0.07 Редакция 2"));
        QCOMPARE(qb::VersionMajor, 0);
        QCOMPARE(qb::VersionMinor, 7);
        QCOMPARE(qb::VersionRevision, 2);
    }

    void emptyNewBaseIsTwoLines()
    {
        auto env = makeEnv();
        newBase(*env);
        const QByteArray out = build(*env);
        QVERIFY(!out.isEmpty());
        QVERIFY(out.startsWith("    Version=")); // no byte-order mark, no blank first line
        QVERIFY(out.endsWith(QByteArray(closingLineBytes() + "\r\n")));
        const QList<QByteArray> lines = crlfLines(out);
        // Two written lines give three pieces, because the text after the last CRLF is an empty
        // piece. The line counts in the tests below include it too.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(valueOf(lines[0], "    Version=", qb::Parts::Version), QStringLiteral("0.07.2"));
        // 12 is the length of "    Version=" and 6 that of "0.07.2".
        QCOMPARE(lines[0].size(), 12 + 6 * qb::Parts::Version);
        QCOMPARE(lines[1], closingLineBytes());
        QVERIFY(lines[2].isEmpty());
        // Exactly two of each byte also means that the encoded version contains no stray CR or LF.
        QCOMPARE(out.count('\n'), 2);
        QCOMPARE(out.count('\r'), 2);
        QVERIFY(env->sink.failures.isEmpty());
    }

    void closingLineIsWindows1251()
    {
        auto env = makeEnv();
        newBase(*env);
        const QByteArray out = build(*env);
        // The expected bytes are written out by hand rather than taken from closingLineBytes(), so
        // a mistake in that helper cannot hide one in the writer.
        const QByteArray expected =
            QByteArray("\xdd\xf2\xe0 \xe1\xe0\xe7\xe0 \xe2\xee\xef\xf0\xee\xf1\xee\xe2 "
                       "\xf1\xee\xe7\xe4\xe0\xed\xe0 \xe2 \"\xd2\xf0\xe8\xe2\xe8\xea\xee\xed! "
                       "\xd0\xe5\xe4\xe0\xea\xf2\xee\xf0 \xe1\xe0\xe7 "
                       "\xe2\xee\xef\xf0\xee\xf1\xee\xe2\"  \xc2\xe5\xf0\xf1\xe8\xff 0.07 "
                       "\xd0\xe5\xe4\xe0\xea\xf6\xe8\xff 2\r\n");
        QCOMPARE(expected,
                 QByteArray(closingLineBytes() + "\r\n")); // the oracle agrees with itself
        QVERIFY(out.endsWith(expected));
    }

    void onlyYear()
    {
        auto env = makeEnv();
        newBase(*env);
        env->store.BaseInformation[qb::Year] = QStringLiteral("2005");
        // With ZeroInfo off the fields are enclosed in "Section Informations" and "End Section",
        // followed by a blank line.
        env->fields.ZeroInfo = false;
        const QList<QByteArray> lines = crlfLines(build(*env));
        // Seven pieces: section line, Year, Version, End Section, blank line, closing line and the
        // empty piece after the last CRLF. Fields without a value get no line.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], QByteArray("Section Informations"));
        QCOMPARE(valueOf(lines[1], "    Year=", Information), QStringLiteral("2005"));
        // 9 is the length of "    Year=", followed by four characters of Information bytes each.
        QCOMPARE(lines[1].size(), 9 + 4 * Information);
        QCOMPARE(valueOf(lines[2], "    Version=", qb::Parts::Version), QStringLiteral("0.07.2"));
        QCOMPARE(lines[3], QByteArray("End Section"));
        QVERIFY(lines[4].isEmpty());
        QCOMPARE(lines[5], closingLineBytes());
        QVERIFY(lines[6].isEmpty());
    }

    void fieldOrder()
    {
        auto env = makeEnv();
        newBase(*env);
        auto& info = env->store.BaseInformation;
        // Compositor is filled in before Description here but must come after it in the file, and
        // Version follows all five although it was not set by the test.
        info[qb::Author] = QStringLiteral("Автор");
        info[qb::Compositor] = QStringLiteral("Наборщик");
        info[qb::Description] = QStringLiteral("Описание базы");
        info[qb::Year] = QStringLiteral("1998");
        info[qb::Site] = QStringLiteral("www.example.ru");
        env->fields.ZeroInfo = false;
        const QList<QByteArray> lines = crlfLines(build(*env));
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0], QByteArray("Section Informations"));
        QCOMPARE(valueOf(lines[1], "    Author=", Information), QStringLiteral("Автор"));
        QCOMPARE(valueOf(lines[2], "    Description=", Information),
                 QStringLiteral("Описание базы"));
        QCOMPARE(valueOf(lines[3], "    Compositor=", Information), QStringLiteral("Наборщик"));
        QCOMPARE(valueOf(lines[4], "    Year=", Information), QStringLiteral("1998"));
        QCOMPARE(valueOf(lines[5], "    Site=", Information), QStringLiteral("www.example.ru"));
        QCOMPARE(valueOf(lines[6], "    Version=", qb::Parts::Version), QStringLiteral("0.07.2"));
        QCOMPARE(lines[7], QByteArray("End Section"));
        QVERIFY(lines[8].isEmpty());
        QCOMPARE(lines[9], closingLineBytes());
    }

    // With ZeroInfo the header lines go, but the fields still stand outside a section.
    void zeroInfoDropsOnlyTheSectionLines()
    {
        auto env = makeEnv();
        newBase(*env);
        env->store.BaseInformation[qb::Site] = QStringLiteral("x");
        const QList<QByteArray> lines = crlfLines(build(*env));
        // Four pieces: Site, Version, closing line and the final empty one. The blank line goes
        // away together with End Section.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(valueOf(lines[0], "    Site=", Information), QStringLiteral("x"));
        QCOMPARE(valueOf(lines[1], "    Version=", qb::Parts::Version), QStringLiteral("0.07.2"));
        QCOMPARE(lines[2], closingLineBytes());
    }

    void heldTwoAndFive()
    {
        auto env = makeEnv();
        newBase(*env);
        // The higher number is put in first; the file must still list question 2 before question
        // 5. The gap between them leaves no line, and the records do not carry their numbers.
        putQuestion(env->store, 5, QStringLiteral("Пятый?"), QStringLiteral("да"),
                    QStringLiteral("нет"), QStringLiteral("может"), QStringLiteral("никогда"));
        putQuestion(env->store, 2, QStringLiteral("Второй?"), QStringLiteral("А"),
                    QStringLiteral("Б"), QStringLiteral("В"), QStringLiteral("Г"));
        // Element 0 of QuestText is no question: it holds the count as text.
        QCOMPARE(env->store.QuestText[0], QStringLiteral("2"));
        const QList<QByteArray> lines = crlfLines(build(*env));
        QCOMPARE(lines.size(), 8);
        QCOMPARE(valueOf(lines[0], "    Version=", qb::Parts::Version), QStringLiteral("0.07.2"));
        QCOMPARE(lines[1], QByteArray("Section Questions"));
        QCOMPARE(recordFields(lines[2]),
                 (QStringList{QStringLiteral("Второй?"), QStringLiteral("А"), QStringLiteral("Б"),
                              QStringLiteral("В"), QStringLiteral("Г")}));
        QCOMPARE(recordFields(lines[3]),
                 (QStringList{QStringLiteral("Пятый?"), QStringLiteral("да"), QStringLiteral("нет"),
                              QStringLiteral("может"), QStringLiteral("никогда")}));
        QCOMPARE(lines[4], QByteArray("End Section"));
        QVERIFY(lines[5].isEmpty());
        QCOMPARE(lines[6], closingLineBytes());
        QVERIFY(lines[7].isEmpty());
    }

    void recordLayout()
    {
        auto env = makeEnv();
        newBase(*env);
        // The answers have 1, 2, 0 and 4 characters, so each marker's offset shows which field
        // stands before it, and the empty third answer puts markers 04 and 05 side by side.
        putQuestion(env->store, 1, QStringLiteral("abc"), QStringLiteral("d"), QStringLiteral("ef"),
                    QString(), QStringLiteral("ghij"));
        const QList<QByteArray> lines = crlfLines(build(*env));
        const QByteArray rec = lines[2];
        // Four spaces, then each marker followed by exactly its field's bytes.
        QCOMPARE(rec.size(), 4 + 5 + 3 * QuestText + (1 + 2 + 0 + 4) * Answer);
        // indexOf() finds the first occurrence, so these offsets also show that no encoded byte
        // before a marker has that marker's value.
        QCOMPARE(rec.indexOf('\x01'), 4);
        QCOMPARE(rec.indexOf('\x02'), 5 + 3 * QuestText);
        QCOMPARE(rec.indexOf('\x03'), 6 + 3 * QuestText + 1 * Answer);
        QCOMPARE(rec.indexOf('\x04'), 7 + 3 * QuestText + 3 * Answer);
        QCOMPARE(rec.indexOf('\x05'), 8 + 3 * QuestText + 3 * Answer);
    }

    void emptyQuestion()
    {
        auto env = makeEnv();
        newBase(*env);
        // Sets the flag and the count by hand and leaves all texts empty: a held question gets its
        // line even when it has nothing to say.
        env->store.QuestReady[1] = 1;
        env->store.setCount(1);
        const QList<QByteArray> lines = crlfLines(build(*env));
        QCOMPARE(lines[2], QByteArray("    \x01\x02\x03\x04\x05"));
    }

    // The writer decides by the text "0", not by the flags.
    void countZeroWritesNoQuestions()
    {
        auto env = makeEnv();
        newBase(*env);
        putQuestion(env->store, 1, QStringLiteral("q"), {}, {}, {}, {});
        env->store.freeQuest(1);
        env->store.setCount(0);
        const QByteArray out = build(*env);
        QVERIFY(!out.contains("Section Questions"));
        // The same three pieces as for an empty new base.
        QCOMPARE(crlfLines(out).size(), 3);
    }

    void versionBecomesCurrent_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("older") << QStringLiteral("0.05.1");
        QTest::newRow("empty") << QString();
        // A version higher than the current one is replaced as well; the old value is not
        // compared.
        QTest::newRow("newer") << QStringLiteral("9.99.9");
    }
    void versionBecomesCurrent()
    {
        QFETCH(QString, before);
        auto env = makeEnv();
        newBase(*env);
        env->fields.ZeroInfo = false;
        env->store.BaseInformation[qb::Version] = before;
        const QList<QByteArray> lines = crlfLines(build(*env));
        // Building the file changes the store too, not just the bytes.
        QCOMPARE(env->store.BaseInformation[qb::Version], QStringLiteral("0.07.2"));
        QCOMPARE(valueOf(lines[1], "    Version=", qb::Parts::Version), QStringLiteral("0.07.2"));
    }

    void twoSavesSameShapeDifferentBytes()
    {
        auto env = makeEnv();
        newBase(*env);
        env->fields.ZeroInfo = false;
        env->store.BaseInformation[qb::Author] = QStringLiteral("Автор базы");
        for (int n = 1; n <= 10; ++n)
            putQuestion(env->store, n, QStringLiteral("Вопрос номер %1?").arg(n),
                        QStringLiteral("Ответ"), QStringLiteral("Нет"), QStringLiteral("Не"),
                        QStringLiteral("Н"));
        const QByteArray first = build(*env);
        const QByteArray second = build(*env);
        // Two failed builds would both be empty and would have equal sizes, so this must be
        // checked first.
        QVERIFY(!first.isEmpty());
        QCOMPARE(first.size(), second.size());
        QVERIFY(first != second);
        const QList<QByteArray> a = crlfLines(first);
        const QList<QByteArray> b = crlfLines(second);
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i) {
            // The encoded length depends on the number of characters and not on the scrambling, so
            // every line keeps its size between the two builds.
            QCOMPARE(a[i].size(), b[i].size());
            if (a[i].startsWith("    \x01"))
                QCOMPARE(recordFields(a[i]), recordFields(b[i]));
        }
        // Every record line differs: each save scrambles afresh.
        int differing = 0;
        // Adds 1 for each record line whose bytes differ; all ten must, while section lines and
        // the closing line are plain text and may repeat.
        for (int i = 0; i < a.size(); ++i)
            differing += a[i].startsWith("    \x01") && a[i] != b[i];
        QCOMPARE(differing, 10);
    }

    // A full base is written in slices side by side: every question once, in
    // number order, wherever the slices fall among lines of unequal length.
    void fullBaseInOrder()
    {
        auto env = makeEnv();
        newBase(*env);
        // The number makes each text unique, and the tail of n % 97 letters varies the line
        // length: question 96 gets 96 extra letters and question 97 none.
        const auto text = [](int n) -> QString {
            return QStringLiteral("Какая река впадает в Каспийское море? Вопрос %1 ").arg(n) +
                   QString(n % 97, QChar(u'ж'));
        };
        const std::array<QString, 4> answers{QStringLiteral("Волга"), QStringLiteral("Дон"),
                                             QStringLiteral("Нева"), QStringLiteral("Обь")};
        for (int n = 1; n <= qb::MaxQuest; ++n)
            putQuestion(env->store, n, text(n), answers);
        const QList<QByteArray> lines = crlfLines(build(*env));
        // The six other pieces are Version, Section Questions, End Section, the blank line, the
        // closing line and the final empty one.
        QCOMPARE(lines.size(), qb::MaxQuest + 6);
        for (int n = 1; n <= qb::MaxQuest; ++n) {
            // Question n stands on line n + 1, as two lines come before question 1.
            const QStringList fields = recordFields(lines[n + 1]);
            // The emptiness check must come first, because a malformed line gives an empty list
            // and fields[0] would be out of range. The message names the question that failed.
            QVERIFY2(!fields.isEmpty() && fields[0] == text(n), qPrintable(QString::number(n)));
        }
        QCOMPARE(lines[qb::MaxQuest + 2], QByteArray("End Section"));
    }

    // The slices draw from generators of their own: the same question
    // scrambles differently wherever it stands.
    void sameQuestionsScrambledApart()
    {
        auto env = makeEnv();
        newBase(*env);
        for (int n = 1; n <= qb::MaxQuest; ++n)
            putQuestion(env->store, n,
                        QStringLiteral("Какой город на Сене — столица Франции с 987 года?"),
                        QStringLiteral("Париж"), QStringLiteral("Лион"), QStringLiteral("Марсель"),
                        QStringLiteral("Ницца"));
        const QList<QByteArray> lines = crlfLines(build(*env));
        // A set keeps one copy of equal lines, so its size reaches MaxQuest only if no two records
        // are the same. The texts are identical, which leaves the scrambling as the only source of
        // difference.
        const QSet<QByteArray> records(lines.begin() + 2, lines.begin() + 2 + qb::MaxQuest);
        QCOMPARE(records.size(), qb::MaxQuest);
    }

    // A line the loader could not read back refuses the save, naming the
    // first such question in number order whatever slice it is in.
    void tooLongQuestionRefused_data()
    {
        QTest::addColumn<QList<int>>("tooLong");
        QTest::addColumn<int>("named");
        QTest::newRow("the first") << QList<int>{1} << 1;
        QTest::newRow("the last") << QList<int>{qb::MaxQuest} << qb::MaxQuest;
        // The higher number is listed first, and 150 must still be the one reported.
        QTest::newRow("two far apart") << QList<int>{29000, 150} << 150;
    }

    void tooLongQuestionRefused()
    {
        QFETCH(QList<int>, tooLong);
        QFETCH(int, named);
        auto env = makeEnv();
        newBase(*env);
        for (int n = 1; n <= qb::MaxQuest; ++n)
            putQuestion(env->store, n, QStringLiteral("Сколько лап у паука? %1").arg(n),
                        QStringLiteral("Восемь"), QStringLiteral("Шесть"), QStringLiteral("Десять"),
                        QStringLiteral("Четыре"));
        // Each character takes QuestText bytes: one more than a line may hold.
        for (const int n : tooLong)
            env->store.QuestText[std::size_t(n)] = QString(qb::MaxTextLength / QuestText, u'ю');
        QByteArray out;
        // Calls buildFile() directly, as build() would reduce the failure to an empty array and
        // lose its number and text.
        const std::optional<qb::Failure> failure = env->file.buildFile(out);
        QVERIFY(failure);
        QCOMPARE(failure->number, qb::FailNo::Overflow);
        // The message must give the number of the question, so the user can find the one to
        // shorten.
        QCOMPARE(failure->description,
                 QStringLiteral("Вопрос №%1 слишком длинный: его строка в файле длиннее 32767 "
                                "знаков. Сократите текст вопроса или ответов")
                     .arg(named));
    }

    // Whatever the texts hold, no field breaks a line or carries a marker.
    void fieldsNeverBreakLines()
    {
        auto env = makeEnv();
        newBase(*env);
        env->fields.ZeroInfo = false;
        // Here CR LF together become one space, and so do the tab, the lone LF and the byte 1A,
        // which explains the trailing space in the expected text.
        env->store.BaseInformation[qb::Description] = QStringLiteral("две\r\nстроки\tи\nещё\x1a");
        // Expected results: the five marker bytes become five spaces; 1B and the CR LF pair become
        // two; the NUL becomes one. The two characters that Windows-1251 lacks become one question
        // mark each, although the second takes two UTF-16 units.
        putQuestion(env->store, 1, QStringLiteral("Строка 1\r\nСтрока 2\r\n"),
                    QStringLiteral("\x01\x02\x03\x04\x05"), QStringLiteral("\x1b\x0d\x0a"),
                    QStringLiteral("一\U0001F600"), QString(QChar(0)));
        const QList<QByteArray> lines = crlfLines(build(*env));
        QCOMPARE(lines.size(), 11);
        QCOMPARE(valueOf(lines[1], "    Description=", Information),
                 QStringLiteral("две строки и ещё "));
        QCOMPARE(recordFields(lines[6]),
                 (QStringList{QStringLiteral("Строка 1 Строка 2 "), QStringLiteral("     "),
                              QStringLiteral("  "), QStringLiteral("??"), QStringLiteral(" ")}));
        for (const QByteArray& line : lines) {
            QVERIFY(!line.contains('\r'));
            QVERIFY(!line.contains('\n'));
        }
    }

    void writeBaseWritesTheSameShape()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto env = makeEnv();
        newBase(*env);
        env->fields.ZeroInfo = false;
        env->store.BaseInformation[qb::Year] = QStringLiteral("2010");
        putQuestion(env->store, 3, QStringLiteral("Q"), QStringLiteral("A"), QStringLiteral("B"),
                    QStringLiteral("C"), QStringLiteral("D"));
        const QString path = dir.filePath(QStringLiteral("out.qb3"));
        // A longer old file: nothing of it may remain.
        QVERIFY(writeAll(path, QByteArray(100000, 'x')));
        // WriteBase() takes no path; it saves to the name held in BaseName.
        env->fields.BaseName = path;
        const std::optional<qb::Failure> failure = env->file.WriteBase();
        // The text is asked for only when there is a failure, as an empty optional has none to
        // give.
        QVERIFY2(!failure, failure ? qPrintable(failure->text()) : "");
        QVERIFY(env->sink.failures.isEmpty());
        QCOMPARE(env->hooks.progressCalls, 2);
        // Saving stores the current version in the base, as buildFile() does on its own.
        QCOMPARE(env->store.BaseInformation[qb::Version], QStringLiteral("0.07.2"));
        const QByteArray data = readAll(path);
        QVERIFY(!data.contains('x'));
        const QList<QByteArray> lines = crlfLines(data);
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0], QByteArray("Section Informations"));
        QCOMPARE(valueOf(lines[1], "    Year=", Information), QStringLiteral("2010"));
        QCOMPARE(lines[5], QByteArray("Section Questions"));
        QCOMPARE(recordFields(lines[6]),
                 (QStringList{QStringLiteral("Q"), QStringLiteral("A"), QStringLiteral("B"),
                              QStringLiteral("C"), QStringLiteral("D")}));
        QCOMPARE(lines[7], QByteArray("End Section"));
        QVERIFY(lines[8].isEmpty());
        QCOMPARE(lines[9], closingLineBytes());
        QVERIFY(lines[10].isEmpty());
        // The base must be the only entry in the folder, with no temporary file left next to it.
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("out.qb3")});
    }

    // Puts the parts together by hand, so that BaseFile gets no hooks. WriteBase() must then
    // succeed without anyone to report progress to.
    void writeBaseWithoutHooks()
    {
        QTemporaryDir dir;
        RecordingSink sink;
        // A fixed seed makes the scrambling the same from run to run.
        qb::Random random(2u);
        qb::TextCodec codec(sink, random);
        auto store = std::make_unique<qb::QuestionStore>();
        // Clears the store before use, so no question is held and the saved file has only its
        // version and closing lines.
        store->freeAll();
        qb::BaseFields fields;
        fields.ZeroInfo = true;
        fields.BaseName = dir.filePath(QStringLiteral("n.qb0"));
        qb::BaseFile file(*store, fields, codec, sink);
        QVERIFY(!file.WriteBase());
        QCOMPARE(crlfLines(readAll(fields.BaseName)).size(), 3);
    }
};

// Runs without a display, since QTEST_GUILESS_MAIN creates a QCoreApplication. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWriter)
#include "tst_writer.moc"
