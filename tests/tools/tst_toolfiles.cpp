// The files qbtool reads and writes: an input or a target that is no regular
// file, or far too large, is refused at once, and a write that fails leaves
// the old file whole.

#include "tools/BaseIo.h"
#include "tools/ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::tool;
using namespace qb::test;

namespace {

// Makes `path` a thing that is no regular file: "fifo", "link to a fifo",
// "folder" or "device" (a null device node; false where none can be made).
bool makeNonFile(const QString& path, const QString& kind)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"fifo"_s)
        return ::mkfifo(name.constData(), 0600) == 0;
    if (kind == u"link to a fifo"_s) {
        const QString fifo = path + u".fifo"_s;
        return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 && QFile::link(fifo, path);
    }
    if (kind == u"folder"_s)
        return QDir().mkdir(path);
    if (kind == u"device"_s)
        return ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    return false;
}

// What a path is now: a FIFO, a device or a folder stays one.
QString kindOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return u"missing"_s;
    if (S_ISFIFO(st.st_mode))
        return u"fifo"_s;
    if (S_ISCHR(st.st_mode))
        return u"device"_s;
    if (S_ISDIR(st.st_mode))
        return u"folder"_s;
    return S_ISREG(st.st_mode) ? u"file"_s : u"other"_s;
}

const QStringList NonFileKinds{u"fifo"_s, u"link to a fifo"_s, u"folder"_s, u"device"_s};

// In the child: files may not grow past `bytes`, as on a full disk or a quota,
// and writing past it fails instead of killing the process.
std::function<void()> fileSizeLimit(rlim_t bytes)
{
    return [bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(99);
    };
}

} // namespace

class TestToolFiles : public QObject
{
    Q_OBJECT

private slots:
    void importRefusesNonFiles_data();
    void importRefusesNonFiles();
    void importRefusesHugeFiles_data();
    void importRefusesHugeFiles();
    void exportRefusesNonFiles_data();
    void exportRefusesNonFiles();
    void exportJudgesBothTargetsFirst_data();
    void exportJudgesBothTargetsFirst();
    void exportFailureKeepsOldFile_data();
    void exportFailureKeepsOldFile();
    void baseTargets_data();
    void baseTargets();
};

// Every input is judged before it is opened for reading: a FIFO or a device
// would block in open() or never end.
void TestToolFiles::importRefusesNonFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("role"); // which input it is: "table", "json" or "info"
    for (const QString& kind : NonFileKinds) {
        for (const QString& role : {u"table"_s, u"json"_s, u"info"_s})
            QTest::addRow("%s as %s", qPrintable(kind), qPrintable(role)) << kind << role;
    }
}

void TestToolFiles::importRefusesNonFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, role);
    QTemporaryDir dir;
    const QString hostile = dir.filePath(role == u"json"_s ? u"in.json"_s : u"in.csv"_s);
    if (!makeNonFile(hostile, kind))
        QSKIP("this system cannot make that kind of file here");
    const QString table = dir.filePath(u"good.csv"_s);
    QVERIFY(putFileBytes(table, "q,a,b,c,d\r\n"));
    const QString info = dir.filePath(u"info.json"_s);
    const QString base = dir.filePath(u"out.qb0"_s);
    QStringList args{u"import"_s, role == u"info"_s ? table : hostile, base};
    if (role == u"info"_s)
        args << u"--info"_s << hostile;
    const ToolRun r = runQbtool(args, {}, 20000);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"(№75)."_s), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(base));
    QCOMPARE(kindOf(hostile), kind == u"link to a fifo"_s ? u"fifo"_s : kind);
}

// A table or information file far larger than any base's is refused before a
// byte is read; it is sparse, so no disk is used.
void TestToolFiles::importRefusesHugeFiles_data()
{
    QTest::addColumn<bool>("asInfo");
    QTest::newRow("table") << false;
    QTest::newRow("--info") << true;
}

void TestToolFiles::importRefusesHugeFiles()
{
    QFETCH(bool, asInfo);
    QTemporaryDir dir;
    const QString huge = dir.filePath(asInfo ? u"huge.json"_s : u"huge.csv"_s);
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(40) << 30));
    }
    const QString table = dir.filePath(u"good.csv"_s);
    QVERIFY(putFileBytes(table, "q,a,b,c,d\r\n"));
    const QString base = dir.filePath(u"out.qb0"_s);
    QStringList args{u"import"_s, asInfo ? table : huge, base};
    if (asInfo)
        args << u"--info"_s << huge;
    const ToolRun r = runQbtool(args, {}, 20000);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(u"файл слишком большой (больше 1024 МБ)"_s), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(base));
}

// A target that is no regular file is refused, not replaced by one; with a
// hostile --info the table is not written either.
void TestToolFiles::exportRefusesNonFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("asInfo");
    for (const QString& kind : NonFileKinds) {
        QTest::addRow("%s as the table", qPrintable(kind)) << kind << false;
        QTest::addRow("%s as --info", qPrintable(kind)) << kind << true;
    }
}

void TestToolFiles::exportRefusesNonFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, asInfo);
    QTemporaryDir dir;
    const QString base = dir.filePath(u"b.qb0"_s);
    QCOMPARE(runQbtool({u"sample"_s, base, u"5"_s}).exitCode, 0);
    const QString hostile = dir.filePath(asInfo ? u"info.json"_s : u"out.csv"_s);
    if (!makeNonFile(hostile, kind))
        QSKIP("this system cannot make that kind of file here");
    const QString table = asInfo ? dir.filePath(u"table.csv"_s) : hostile;
    QStringList args{u"export"_s, base, table};
    if (asInfo)
        args << u"--info"_s << hostile;
    const ToolRun r = runQbtool(args, {}, 20000);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"(№75)."_s), qPrintable(r.err));
    QCOMPARE(kindOf(hostile), kind == u"link to a fifo"_s ? u"fifo"_s : kind);
    if (asInfo)
        QVERIFY(!QFileInfo::exists(table));
}

void TestToolFiles::exportJudgesBothTargetsFirst_data()
{
    QTest::addColumn<QString>("info"); // for printf(1): "\\377" is a byte that is no UTF-8
    QTest::addColumn<QString>("failure");
    QTest::newRow("a name that is no UTF-8") << u"bad\\377.json"_s << u"(№52)."_s;
    QTest::newRow("a folder that is not there") << u"nodir/info.json"_s << u"(№76)."_s;
}

// --info that cannot be written costs no table: both are judged before
// either is written.
void TestToolFiles::exportJudgesBothTargetsFirst()
{
    QFETCH(QString, info);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString base = dir.filePath(u"b.qb0"_s);
    QCOMPARE(runQbtool({u"sample"_s, base, u"5"_s}).exitCode, 0);
    const QString table = dir.filePath(u"table.csv"_s);
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // The shell hands the name over as bytes; QProcess would make it UTF-8.
    p.start(u"/bin/sh"_s,
            {u"-c"_s, u"exec \"$0\" export \"$1\" \"$2\" --info \"$(printf \"$3\")\""_s,
             QStringLiteral(QBTOOL_PATH), base, table, info});
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.startsWith(u"qbtool export: "_s) && err.trimmed().endsWith(failure),
             qPrintable(err));
    QVERIFY(!QFileInfo::exists(table));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"b.qb0"_s});
}

// A write that fails part way (a full disk, a quota) leaves the old file as it
// was and says so.
void TestToolFiles::exportFailureKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("csv") << u"out.csv"_s;
    QTest::newRow("tsv") << u"out.tsv"_s;
    QTest::newRow("--info") << u"info.json"_s;
}

void TestToolFiles::exportFailureKeepsOldFile()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    // One short question and a long description: the table fits under the
    // limit, the information JSON does not.
    const QString base = dir.filePath(u"b.qb0"_s);
    {
        auto disk = std::make_unique<BaseOnDisk>();
        QuestionStore& store = disk->store();
        store.QuestText[1] = u"Вопрос?"_s;
        store.QuestVersions[1] = {u"а"_s, u"б"_s, u"в"_s, u"г"_s};
        store.QuestReady[1] = 1;
        store.setCount(1);
        store.BaseInformation[Description] = QString(3000, u'ж');
        QVERIFY(!disk->write(base).has_value());
    }
    constexpr rlim_t Limit = 2048;
    const bool info = target.endsWith(u".json"_s);
    const QString table = dir.filePath(info ? u"table.csv"_s : target);
    if (!info) {
        // A table too long for the limit.
        QCOMPARE(runQbtool({u"sample"_s, base, u"40"_s}).exitCode, 0);
    }
    const QString old = dir.filePath(target);
    const QByteArray oldBytes = "old contents\r\n";
    QVERIFY(putFileBytes(old, oldBytes));
    QStringList args{u"export"_s, base, table};
    if (info)
        args << u"--info"_s << old;
    const ToolRun r = runQbtool(args, fileSizeLimit(Limit));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"Диск заполнен (№61)."_s), qPrintable(r.err));
    QCOMPARE(fileBytes(old), oldBytes);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(u"b.qb0"_s);
    left.removeAll(u"table.csv"_s);
    QCOMPARE(left, QStringList{target}); // no temporary file stays behind
}

// The bases qbtool writes take the same guarded way as its tables: a target
// that is no regular file is left as it is, a full disk leaves the old base.
void TestToolFiles::baseTargets_data()
{
    QTest::addColumn<QString>("command"); // "import csv", "import json" or "sample"
    QTest::addColumn<QString>("kind");    // a non-file kind, or "full disk"
    for (const QString& command : {u"import csv"_s, u"import json"_s, u"sample"_s}) {
        for (const QString& kind : NonFileKinds + QStringList{u"full disk"_s})
            QTest::addRow("%s to a %s", qPrintable(command), qPrintable(kind)) << command << kind;
    }
}

void TestToolFiles::baseTargets()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString base = dir.filePath(u"out.qb0"_s);
    const QByteArray oldBase = "old base\r\n";
    if (kind == u"full disk"_s)
        QVERIFY(putFileBytes(base, oldBase));
    else if (!makeNonFile(base, kind))
        QSKIP("this system cannot make that kind of file here");
    QByteArray table;
    for (int i = 0; i < 100; ++i)
        table += "Вопрос,Ответ,Два,Три,Четыре\r\n";
    const QString csv = dir.filePath(u"in.csv"_s);
    QVERIFY(putFileBytes(csv, table));
    const QString json = dir.filePath(u"in.json"_s);
    QVERIFY(putFileBytes(json, "{\"questions\": [" +
                                   QByteArray(R"(["q","a","b","c","d"],)").repeated(99) +
                                   R"(["q","a","b","c","d"]]})"));
    const QStringList args = command == u"sample"_s       ? QStringList{u"sample"_s, base}
                             : command == u"import csv"_s ? QStringList{u"import"_s, csv, base}
                                                          : QStringList{u"import"_s, json, base};
    const ToolRun r = runQbtool(
        args, kind == u"full disk"_s ? fileSizeLimit(1024) : std::function<void()>(), 20000);
    QCOMPARE(r.exitCode, 1);
    if (kind == u"full disk"_s) {
        QVERIFY2(r.err.contains(u"Диск заполнен (№61)."_s), qPrintable(r.err));
        QCOMPARE(fileBytes(base), oldBase);
    } else {
        QVERIFY2(r.err.contains(u"(№75)."_s), qPrintable(r.err));
        QCOMPARE(kindOf(base), kind == u"link to a fifo"_s ? u"fifo"_s : kind);
    }
}

QTEST_GUILESS_MAIN(TestToolFiles)
#include "tst_toolfiles.moc"
