// Save and load again, and what a failed save must leave behind: the old file
// untouched, no temporary file, the failure handed back to the caller.

#include "BaseTestSupport.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace qb::test;

namespace {

// One question as a plain value: its text and four answers. Tests build it with braces, store it
// with put, read it back with questionAt and compare it in one QCOMPARE.
struct Q
{
    QString text, a0, a1, a2, a3;
};

void put(qb::QuestionStore& s, int n, const Q& q)
{
    putQuestion(s, n, q.text, q.a0, q.a1, q.a2, q.a3);
}

// Copies slot n out of the store. Questions count from 1, because QuestText[0] holds the number of
// questions as text after a load.
Q questionAt(const qb::QuestionStore& s, int n)
{
    return Q{s.QuestText[n], s.QuestVersions[n][0], s.QuestVersions[n][1], s.QuestVersions[n][2],
             s.QuestVersions[n][3]};
}

// Makes a question whose content depends on n, so a question that lands in the wrong place is
// noticed. Both %1 marks take n: for n = 3 the text asks for 3 * 2, answer 0 is "6" and answer 1
// is "7".
Q sample(int n)
{
    return Q{QStringLiteral("Вопрос №%1: сколько будет %1 * 2?").arg(n), QString::number(n * 2),
             QString::number(n * 2 + 1), QStringLiteral("ноль"), QStringLiteral("«нисколько»")};
}

bool operator==(const Q& a, const Q& b)
{
    return a.text == b.text && a.a0 == b.a0 && a.a1 == b.a1 && a.a2 == b.a2 && a.a3 == b.a3;
}

// QCOMPARE finds this overload by argument type and prints its result when two questions differ.
// The returned buffer is allocated by QTest::toString and released by QCOMPARE.
char* toString(const Q& q)
{
    return QTest::toString(QStringList{q.text, q.a0, q.a1, q.a2, q.a3}.join(QStringLiteral(" | ")));
}

// Saves `from` and loads the file into a fresh store.
std::unique_ptr<BaseEnv> saveAndLoad(BaseEnv& from)
{
    // An empty optional means the save succeeded. On failure the text goes to the log and the null
    // result stops the calling test at its QVERIFY(loaded).
    const std::optional<qb::Failure> failure = from.file.WriteBase();
    if (failure) {
        qWarning() << "WriteBase failed:" << failure->text();
        return nullptr;
    }
    // Loading into a second environment makes sure that what the tests compare came from the file
    // and not from the store that was saved. Only the file name is carried over.
    auto to = makeEnv(777u);
    to->fields.BaseName = from.fields.BaseName;
    // No result is checked here: load failures collect in sink.failures, which callers inspect
    // themselves.
    to->file.LoadBase();
    return to;
}

#ifdef Q_OS_UNIX
// Saves in a child process whose files may not grow past `limit` bytes and that
// ignores SIGXFSZ, as a full disk or a quota would meet the save. Returns the
// failure text, "saved" on success, or an empty text when the child broke.
QString saveUnderSizeLimit(BaseEnv& env, rlim_t limit)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return QString();
    // The child gets its own copy of env and its own limits. Lowering the hard limit could not be
    // undone by an ordinary process, so the test process itself must stay out of it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        // By default SIGXFSZ ends the process. Once ignored, a write past the limit returns an
        // error instead, which the save can then report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            ::_exit(3);
        // From here the result travels as text through the pipe. The size limit applies to regular
        // files and not to pipes, so the report gets out even when limit is 0.
        const std::optional<qb::Failure> failure = env.file.WriteBase();
        const QByteArray text = failure ? failure->text().toUtf8() : QByteArray("saved");
        const bool sent =
            ::write(pipeFds[1], text.constData(), size_t(text.size())) == ssize_t(text.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(pipeFds[1]);
    // Reading comes before waitpid so that the child cannot block on a full pipe. The parent has
    // closed its own write end, so read returns 0 once the child is gone; with that end open the
    // loop would never finish.
    QByteArray text;
    char chunk[256];
    for (ssize_t got; (got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, got);
    ::close(pipeFds[0]);
    int status = 0;
    // The fork result is tested first, since waitpid(-1) would wait for any child. Exit codes 3
    // (limit not set) and 4 (report not fully written) both end up as the empty text.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return QString();
    return QString::fromUtf8(text);
}
#endif

} // namespace

// Most tests fill a store, save it and compare what a second environment loads; the others provoke
// a failed save and compare the folder before and after. Tests that list a folder's entries make
// their own QTemporaryDir, because m_dir gathers the files of several tests.
class TestRoundTrip : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs this once before the other slots; if it fails, they are not run.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void gapsClose_data()
    {
        QTest::addColumn<QList<int>>("held");
        QTest::newRow("1 2 4 5") << QList<int>{1, 2, 4, 5};
        QTest::newRow("2 5") << QList<int>{2, 5};
        QTest::newRow("only 30000") << QList<int>{qb::MaxQuest};
        QTest::newRow("scattered") << QList<int>{7, 100, 101, 2999, 29999};
    }
    // Saving numbers the held questions anew from 1 without gaps. With 2 and 5 held, sample(2)
    // comes back as question 1, sample(5) as question 2, the count reads "2" and question 3 is not
    // ready.
    void gapsClose()
    {
        QFETCH(QList<int>, held);
        auto env = makeEnv();
        newBase(*env, path(QStringLiteral("gaps.qb1")));
        // Added in reverse so the store order, not the order of adding, counts.
        for (qsizetype i = held.size() - 1; i >= 0; --i)
            put(env->store, held[i], sample(held[i]));
        auto loaded = saveAndLoad(*env);
        QVERIFY(loaded);
        QVERIFY(loaded->sink.failures.isEmpty());
        QCOMPARE(loaded->store.QuestText[0], QString::number(held.size()));
        for (int i = 0; i < held.size(); ++i) {
            QVERIFY(loaded->store.isReady(i + 1));
            QCOMPARE(questionAt(loaded->store, i + 1), sample(held[i]));
        }
        QVERIFY(!loaded->store.isReady(int(held.size()) + 1));
        QCOMPARE(loaded->fields.NumSelQuest, qint16(1));
    }

    // The values contain quotes, '=', ';', '&' and '%', which must not be taken for syntax when
    // the lines are read back.
    void informationRoundTrips()
    {
        auto env = makeEnv();
        newBase(*env, path(QStringLiteral("info.qb2")));
        auto& info = env->store.BaseInformation;
        info[qb::Author] = QStringLiteral("Иван \"Ваня\" Петров-Водкин");
        info[qb::Compositor] = QStringLiteral("Ёлкина Ё.Ё.");
        info[qb::Description] = QStringLiteral("Вопросы = ответы; 100% №1");
        info[qb::Year] = QStringLiteral("2002–2003");
        info[qb::Site] = QStringLiteral("http://example.ru/?a=b&c=d");
        info[qb::Version] = QStringLiteral("0.01.0");
        // The information is saved with ZeroInfo false, and loading it must leave the flag false
        // as well.
        env->fields.ZeroInfo = false;
        put(env->store, 1, sample(1));
        auto loaded = saveAndLoad(*env);
        QVERIFY(loaded);
        QVERIFY(loaded->sink.failures.isEmpty());
        for (int i = qb::Author; i <= qb::Site; ++i)
            QCOMPARE(loaded->store.BaseInformation[i], env->store.BaseInformation[i]);
        // Version is the exception among the fields: the saver writes its own value, so the
        // "0.01.0" set above does not come back.
        QCOMPARE(loaded->store.BaseInformation[qb::Version], QStringLiteral("0.07.2"));
        QVERIFY(!loaded->fields.ZeroInfo);
        QCOMPARE(questionAt(loaded->store, 1), sample(1));
    }

    // Without information the version line stands outside a section and is not read.
    void baseWithoutInformation()
    {
        auto env = makeEnv();
        newBase(*env, path(QStringLiteral("noinfo.qb0")));
        auto loaded = saveAndLoad(*env);
        QVERIFY(loaded);
        QVERIFY(loaded->sink.failures.isEmpty());
        QCOMPARE(loaded->store.QuestText[0], QStringLiteral("0"));
        for (int i = 1; i <= 6; ++i)
            QVERIFY(loaded->store.BaseInformation[i].isEmpty());
        // An empty base still selects question 1, just as a filled one does.
        QCOMPARE(loaded->fields.NumSelQuest, qint16(1));
    }

    // The same string goes into the information fields and all five parts of a question, so a
    // character that one kind of line treats specially shows up in that comparison.
    void everyCharacterInEveryField()
    {
        auto env = makeEnv();
        newBase(*env, path(QStringLiteral("chars.qb4")));
        const QString all = allPrintableCp1251();
        env->fields.ZeroInfo = false;
        for (int i = qb::Author; i <= qb::Site; ++i)
            env->store.BaseInformation[i] = all;
        put(env->store, 1, Q{all, all, all, all, all});
        auto loaded = saveAndLoad(*env);
        QVERIFY(loaded);
        QVERIFY(loaded->sink.failures.isEmpty());
        for (int i = qb::Author; i <= qb::Site; ++i)
            QCOMPARE(loaded->store.BaseInformation[i], all);
        // The extra parentheses keep the preprocessor from splitting the braced list into several
        // macro arguments at its commas.
        QCOMPARE(questionAt(loaded->store, 1), (Q{all, all, all, all, all}));
    }

    // Line breaks, tabs and control characters become spaces, and characters without a code in the
    // file's encoding become '?'. Records are built from lines and control-character markers, so
    // such characters inside a text would break the structure.
    void unencodableCharactersAreReplaced()
    {
        auto env = makeEnv();
        newBase(*env, path(QStringLiteral("repl.qb0")));
        env->fields.ZeroInfo = false;
        env->store.BaseInformation[qb::Description] = QStringLiteral("Строка\r\nвторая\tтаб");
        put(env->store, 1,
            Q{QStringLiteral("Что\nэто?\r"), QStringLiteral("一"), QStringLiteral("\U0001F600!"),
              QStringLiteral("\x01\x02"), QStringLiteral("ok")});
        put(env->store, 2, sample(2));
        auto loaded = saveAndLoad(*env);
        QVERIFY(loaded);
        QVERIFY(loaded->sink.failures.isEmpty());
        // The pair \r\n gives one space, not two; a lone \n or \r gives one each, as the question
        // below shows.
        QCOMPARE(loaded->store.BaseInformation[qb::Description],
                 QStringLiteral("Строка вторая таб"));
        // The emoji is two QChars in memory but yields a single '?', so replacement works on whole
        // code points. \x01\x02 becomes two spaces.
        QCOMPARE(questionAt(loaded->store, 1),
                 (Q{QStringLiteral("Что это? "), QStringLiteral("?"), QStringLiteral("?!"),
                    QStringLiteral("  "), QStringLiteral("ok")}));
        // An intact second question shows that the replaced characters did not shift the record
        // after them.
        QCOMPARE(questionAt(loaded->store, 2), sample(2));
    }

    void fullBase()
    {
        auto env = makeEnv();
        newBase(*env, path(QStringLiteral("full.qb6")));
        // The two middle answers are empty and the last is not, so a loader that skipped empty
        // answers would lose the "d" in place 3.
        for (int n = 1; n <= qb::MaxQuest; ++n)
            put(env->store, n,
                Q{QString::number(n), QStringLiteral("a"), {}, {}, QStringLiteral("d")});
        auto loaded = saveAndLoad(*env);
        QVERIFY(loaded);
        QVERIFY(loaded->sink.failures.isEmpty());
        QCOMPARE(loaded->store.QuestText[0], QStringLiteral("30000"));
        for (int n = 1; n <= qb::MaxQuest; ++n) {
            // A plain condition with QFAIL names the question that went wrong, which a comparison
            // inside the loop would not.
            if (!loaded->store.isReady(n) || loaded->store.QuestText[n] != QString::number(n) ||
                loaded->store.QuestVersions[n][3] != QStringLiteral("d"))
                QFAIL(qPrintable(QStringLiteral("question %1").arg(n)));
        }
    }

    // The longest lines the loader accepts are written and read back.
    void longestLinesRoundTrip()
    {
        using qb::Parts::Answer;
        using qb::Parts::Information;
        using qb::Parts::QuestText;
        const int limit = qb::MaxTextLength;
        auto env = makeEnv();
        newBase(*env, path(QStringLiteral("longest.qb0")));
        env->fields.ZeroInfo = false;
        // An information line of exactly the limit: key prefix + Information bytes a character.
        struct Key
        {
            qb::InfoField field;
            int prefix;
        };
        // A line of exactly limit bytes needs a whole number of characters after the key. The
        // prefix is 4 spaces, the key and '=', so Author gives 4 + 6 + 1 = 11. Keys of different
        // lengths are tried until the rest divides evenly; infoField stays 0 if none does.
        int infoField = 0, infoChars = 0;
        for (const Key k : {Key{qb::Author, 11}, Key{qb::Description, 16}, Key{qb::Compositor, 15},
                            Key{qb::Year, 9}}) {
            if ((limit - k.prefix) % Information == 0) {
                infoField = k.field;
                infoChars = (limit - k.prefix) / Information;
                break;
            }
        }
        QVERIFY(infoField != 0);
        env->store.BaseInformation[infoField] = QString(infoChars, QChar(u'Ш'));
        // A record line of exactly the limit: 4 spaces + 5 markers + text + answer 0.
        int textChars = -1, answerChars = 0;
        for (; answerChars * Answer <= limit - 9; ++answerChars) {
            if ((limit - 9 - answerChars * Answer) % QuestText == 0) {
                textChars = (limit - 9 - answerChars * Answer) / QuestText;
                break;
            }
        }
        QVERIFY(textChars >= 0);
        const Q longQ{
            QString(textChars, QChar(u'Щ')), QString(answerChars, QChar(u'b')), {}, {}, {}};
        put(env->store, 1, longQ);
        // An ordinary question after the longest record shows that the loader finds the next line
        // correctly.
        put(env->store, 2, sample(2));
        QByteArray bytes;
        // buildFile hands over the bytes, so the lengths can be measured. Without this, a wrong
        // prefix or byte count above would quietly turn the test into one of shorter lines.
        QVERIFY(!env->file.buildFile(bytes));
        int longestInfo = 0, longestRecord = 0;
        for (const QByteArray& l : crlfLines(bytes)) {
            // Four spaces and \x01 open a record line; the remaining lines are counted with the
            // information.
            if (l.startsWith("    \x01"))
                longestRecord = qMax(longestRecord, int(l.size()));
            else
                longestInfo = qMax(longestInfo, int(l.size()));
        }
        QCOMPARE(longestInfo, limit);
        QCOMPARE(longestRecord, limit);
        auto loaded = saveAndLoad(*env);
        QVERIFY(loaded);
        QVERIFY(loaded->sink.failures.isEmpty());
        QCOMPARE(loaded->store.BaseInformation[infoField], QString(infoChars, QChar(u'Ш')));
        QCOMPARE(questionAt(loaded->store, 1), longQ);
        QCOMPARE(questionAt(loaded->store, 2), sample(2));
    }

    // The target already exists with foreign content, so the save must replace it whole. The
    // folder listing then has to show that one name and nothing else.
    void successfulSaveReplacesFileAndLeavesNoTemporary()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("base.qb0"));
        QVERIFY(writeAll(file, "old content that is not a base\r\n"));
        auto env = makeEnv();
        newBase(*env, file);
        put(env->store, 1, sample(1));
        QVERIFY(!env->file.WriteBase());
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("base.qb0")});
        QVERIFY(readAll(file).startsWith("    Version="));
        // One save of a one-question base reports progress exactly twice.
        QCOMPARE(env->hooks.progressCalls, 2);
    }

    void failedSaveKeepsOldFile_data()
    {
        // Selects the branch that prepares the target in the test below; a kind without a branch
        // of its own falls into the read-only case.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("number"); // 0: any number
        QTest::newRow("folder missing") << QStringLiteral("missing") << qb::FailNo::PathNotFound;
        QTest::newRow("parent is a file") << QStringLiteral("parentfile") << 0;
        QTest::newRow("path is a folder") << QStringLiteral("folder") << qb::FailNo::PathFileAccess;
        // Saving must not put a regular file in place of a FIFO or a device.
        QTest::newRow("path is a FIFO") << QStringLiteral("fifo") << qb::FailNo::PathFileAccess;
        // The system would take the name only up to the NUL: the old file.
        QTest::newRow("NUL in the name") << QStringLiteral("nul") << qb::FailNo::BadFileName;
        QTest::newRow("read-only folder")
            << QStringLiteral("readonly") << qb::FailNo::PermissionDenied;
        QTest::newRow("working folder removed")
            << QStringLiteral("nocwd") << qb::FailNo::PathNotFound;
        QTest::newRow("link into a missing folder")
            << QStringLiteral("danglinglink") << qb::FailNo::PathNotFound;
    }
    // Each kind prepares a target that cannot be saved to, with a good old file beside it. The
    // save must return a failure, report nothing to the sink and leave the watched folder's
    // entries as they were.
    void failedSaveKeepsOldFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, number);
        const QString startFolder = QDir::currentPath();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray old = "old base bytes\r\n\x01\x02\r\n";
        const QString oldFile = dir.filePath(QStringLiteral("old.qb0"));
        QVERIFY(writeAll(oldFile, old));
        QString target;
        QString watched = dir.path(); // the folder that must not change
        if (kind == QLatin1String("missing")) {
            target = dir.filePath(QStringLiteral("nofolder/new.qb0"));
        } else if (kind == QLatin1String("parentfile")) {
            target = oldFile + QStringLiteral("/new.qb0");
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.qb0")));
            target = dir.filePath(QStringLiteral("sub.qb0"));
        } else if (kind == QLatin1String("nul")) {
            target = oldFile + QChar(0) + QStringLiteral(".qb1");
        } else if (kind == QLatin1String("nocwd")) {
            // The process enters the folder and then removes it, so the relative name below has no
            // existing folder to resolve against.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gone")));
            QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("gone"))));
            QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("gone")));
            target = QStringLiteral("new.qb0");
        } else if (kind == QLatin1String("danglinglink")) {
            // The link itself exists but its target lies in a folder that does not, so a save that
            // follows the link finds no place to write.
            target = dir.filePath(QStringLiteral("link.qb0"));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nofolder/new.qb0")), target));
        } else if (kind == QLatin1String("fifo")) {
#ifdef Q_OS_UNIX
            target = dir.filePath(QStringLiteral("pipe.qb0"));
            QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
#else
            QSKIP("FIFOs are Unix files");
#endif
        } else {
#ifdef Q_OS_UNIX
            // Root is not held back by folder permissions, so the save would succeed and the case
            // would prove nothing.
            if (geteuid() == 0)
                QSKIP("root writes into read-only folders");
#endif
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ro")));
            watched = dir.filePath(QStringLiteral("ro"));
            target = watched + QStringLiteral("/old.qb0");
            QVERIFY(writeAll(target, old));
            // Read and execute still allow listing the folder and reading its file, but no entry
            // can be created, renamed or removed.
            QVERIFY(QFile::setPermissions(watched, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        // Taken after the preparation, so the entries made above belong to the expected state.
        const QStringList before = entriesOf(watched);

        auto env = makeEnv();
        newBase(*env, target);
        put(env->store, 1, sample(1));
        const std::optional<qb::Failure> failure = env->file.WriteBase();
        // The working folder and the permissions are restored before the first check on the
        // result: a failing QVERIFY leaves the function at once, and later tests and the cleanup
        // of dir depend on both.
        if (kind == QLatin1String("nocwd"))
            QVERIFY(QDir::setCurrent(startFolder));
        if (kind == QLatin1String("readonly"))
            QFile::setPermissions(watched, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);

        QVERIFY(failure.has_value());
        if (number)
            QCOMPARE(failure->number, number);
        QVERIFY(failure->number != 0);
        QVERIFY(isCyrillicText(failure->description));
        QVERIFY(env->sink.failures.isEmpty()); // returned, not reported
        QCOMPARE(entriesOf(watched), before);
        QCOMPARE(readAll(oldFile), old);
        if (kind == QLatin1String("readonly"))
            QCOMPARE(readAll(target), old);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QFileInfo(target).isDir());
            QVERIFY(entriesOf(target).isEmpty());
        }
        // The save must not create the missing folder on its own.
        if (kind == QLatin1String("missing"))
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nofolder"))));
        if (kind == QLatin1String("fifo"))
            QVERIFY(QFileInfo::exists(target) && !QFileInfo(target).isFile());
    }

    // A full disk, a quota or a file-size limit met by the save: small bases
    // stay in the write buffer until the last flush, large ones fail in a write.
    void saveOntoFullDiskKeepsOldFile_data()
    {
        QTest::addColumn<int>("questions");
        // The largest size in bytes that a file may reach in the child.
        QTest::addColumn<int>("limit");
        QTest::newRow("small base, nothing fits") << 3 << 0;
        QTest::newRow("small base, cut off") << 20 << 1024;
        QTest::newRow("large base, cut off") << 400 << 40000;
    }
    void saveOntoFullDiskKeepsOldFile()
    {
#ifdef Q_OS_UNIX
        QFETCH(int, questions);
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("full.qb0"));
        const QByteArray old = "the previous save\r\n";
        QVERIFY(writeAll(file, old));
        auto env = makeEnv();
        newBase(*env, file);
        for (int n = 1; n <= questions; ++n)
            put(env->store, n, sample(n));
        QByteArray bytes;
        QVERIFY(!env->file.buildFile(bytes));
        // Guards the set-up: a file that fitted within the limit would be saved without an error.
        QVERIFY(bytes.size() > limit);
        // Keeps the rows on their intended paths: the bases of 3 and 20 questions stay under 16384
        // bytes, the one of 400 does not.
        QCOMPARE(bytes.size() < 16384, questions < 100);

        QCOMPARE(saveUnderSizeLimit(*env, rlim_t(limit)), QStringLiteral("Диск заполнен (№61)."));
        QCOMPARE(readAll(file), old);
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("full.qb0")});

        // Without the limit the same save goes through.
        QCOMPARE(saveUnderSizeLimit(*env, RLIM_INFINITY), QStringLiteral("saved"));
        // The closing line at the very end shows that the file was written to its last byte.
        QVERIFY(readAll(file).endsWith(QByteArray(closingLineBytes() + "\r\n")));
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("full.qb0")});
#else
        QSKIP("file-size limits are a POSIX feature");
#endif
    }

    void overlongLineFailsAndKeepsOldFile_data()
    {
        QTest::addColumn<int>("field"); // 0 question text, 1..4 answers, -1 Author
        QTest::addColumn<int>("chars");
        using qb::Parts::Answer;
        using qb::Parts::Information;
        using qb::Parts::QuestText;
        // One byte past the limit is the smallest overlong line. charsFor rounds up so the field
        // reaches it: for room 10 and 4 bytes a character, (10 + 3) / 4 = 3 characters, which take
        // 12 bytes, while 2 would take only 8.
        const int over = qb::MaxTextLength + 1;
        // Question 12 of 12 with one long field; a record line is 4 + 5 + its fields.
        auto charsFor = [](int room, int parts) { return (room + parts - 1) / parts; };
        QTest::newRow("text just over") << 0 << charsFor(over - 9, QuestText);
        QTest::newRow("answer 0 just over") << 1 << charsFor(over - 9, Answer);
        QTest::newRow("answer 3 just over") << 4 << charsFor(over - 9, Answer);
        QTest::newRow("answer 2 huge") << 3 << 40000;
        // 11 is the length of the Author key with its 4 spaces and '='.
        QTest::newRow("Author just over") << -1 << charsFor(over - 11, Information);
    }
    void overlongLineFailsAndKeepsOldFile()
    {
        QFETCH(int, field);
        QFETCH(int, chars);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("keep.qb0"));
        const QByteArray old = "the previous save\r\n";
        QVERIFY(writeAll(file, old));

        auto env = makeEnv();
        newBase(*env, file);
        for (int n = 1; n <= 12; ++n)
            put(env->store, n, sample(n));
        Q q{QString(), QString(), QString(), QString(), QString()};
        if (field >= 0) {
            // The pointer table maps field 0 to the text and 1 to 4 to answers 0 to 3; the other
            // parts stay empty, so a single field causes the overflow.
            QString* f[] = {&q.text, &q.a0, &q.a1, &q.a2, &q.a3};
            *f[field] = QString(chars, QChar(u'Ж'));
        }
        if (field == -1) {
            env->fields.ZeroInfo = false;
            env->store.BaseInformation[qb::Author] = QString(chars, QChar(u'Ж'));
        } else {
            put(env->store, 12, q);
        }

        const std::optional<qb::Failure> failure = env->file.WriteBase();
        QVERIFY(failure.has_value());
        QCOMPARE(failure->number, qb::FailNo::Overflow);
        QVERIFY(isCyrillicText(failure->description));
        // The message must name the question at fault, here the last of twelve. The Author row has
        // no question to name.
        if (field >= 0)
            QVERIFY2(mentionsNumber(failure->description, 12), qPrintable(failure->text()));
        QVERIFY(env->sink.failures.isEmpty());
        QCOMPARE(readAll(file), old);
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("keep.qb0")});

        // buildFile refuses the same store.
        QByteArray bytes;
        const std::optional<qb::Failure> built = env->file.buildFile(bytes);
        QVERIFY(built.has_value());
        QCOMPARE(built->number, qb::FailNo::Overflow);
    }

    // A save after a failed one still works.
    void saveAfterFailure()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("again.qb0"));
        auto env = makeEnv();
        newBase(*env, file);
        // The same environment is used for both saves, so state left behind by the failure would
        // disturb the second one.
        put(env->store, 1, Q{QString(20000, QChar(u'Ж')), {}, {}, {}, {}});
        QVERIFY(env->file.WriteBase().has_value());
        // There was no file before, so the failed save must not leave a partial one.
        QVERIFY(!QFileInfo::exists(file));
        env->store.QuestText[1] = QStringLiteral("короче");
        QVERIFY(!env->file.WriteBase().has_value());
        // Loaded by hand, because saveAndLoad would save once more and hide what the second save
        // wrote.
        auto loaded = makeEnv();
        loaded->fields.BaseName = file;
        loaded->file.LoadBase();
        QVERIFY(loaded->sink.failures.isEmpty());
        QCOMPARE(loaded->store.QuestText[1], QStringLiteral("короче"));
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("again.qb0")});
    }
};

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
