// Opening outside files for reading and the guarded save: what is no regular
// file, or too large, is refused at once; a save never replaces a non-file.

#include "base/FileName.h"
#include "base/SafeFile.h"

#include "HostilePaths.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Ties the guarded open and save to real files of awkward kinds. Two places hold the fixtures:
// m_dir, which lasts as long as the test object, and m_hostile, which init() and cleanup() replace
// around each row. Tests ask make() for a path by kind and hand that path to qb::openRegularFile()
// or qb::saveFileGuarded().
class TestSafeFile : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests here, so entries made for one row are still present in the next. That is
    // why make() clears its path first and why the folder listings below filter by name.
    QTemporaryDir m_dir;
    std::unique_ptr<qb::test::HostileFolder> m_hostile; // new for every row

    // Makes a path of the given kind in the test folder and returns it.
    QString make(const QString& kind)
    {
        // These kinds are built by HostileFolder; the others are made in m_dir under the kind's
        // own name.
        static const QStringList shared{u"fifo"_s, u"folder"_s, u"socket"_s, u"huge"_s,
                                        u"badname"_s};
        if (shared.contains(kind))
            return m_hostile->make(kind);
        const QString path = m_dir.filePath(kind);
        // QFile::copy() and QFile::link() do not overwrite an existing entry, and their results
        // are not checked here. Without this removal a later test would get what an earlier one
        // saved under that name. If the entry is a link, only the link goes, not its target.
        QFile::remove(path);
        // Both kinds start from the same "target" file: "link" points at it, "regular" is an
        // independent copy, so saving over "regular" leaves "target" alone.
        if (kind == u"regular"_s || kind == u"link"_s) {
            QFile f(m_dir.filePath(u"target"_s));
            if (!f.open(QIODevice::WriteOnly) || f.write("Section Questions\r\n") <= 0)
                qFatal("cannot write the fixture");
            // QFile buffers its writes, so the file must be closed before QFile::copy() reads it
            // by name, or the copy could come out empty.
            f.close();
            if (kind == u"link"_s)
                QFile::link(f.fileName(), path);
            else
                QFile::copy(f.fileName(), path);
        } else if (kind == u"fifolink"_s) {
            QFile::link(m_hostile->make(u"fifo"_s), path);
        } else if (kind == u"dangling"_s) {
            // The folder "nowhere" is not created, so even the parent of the link's target is
            // absent. This is what separates the expected PathNotFound from the FileNotFound of
            // the "missing" kind, whose parent folder exists.
            QFile::link(m_dir.filePath(u"nowhere/x"_s), path);
        }
        // For "missing" no branch has run, so the path returned names nothing.
        return path;
    }

private slots:
    // Qt Test calls init() before and cleanup() after each data row, not just once per test
    // function.
    void init() { m_hostile = std::make_unique<qb::test::HostileFolder>(); }
    void cleanup() { m_hostile.reset(); }

    void open_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure"); // 0: opens
        QTest::addColumn<qint64>("bound");
        // 2^30 bytes, far above the 19 bytes of the regular file, so rows with this bound that
        // fail do so for the kind of path; only the sparse file exceeds it.
        const qint64 gib = qint64(1) << 30;
        // sizeof counts the closing NUL: 20 - 1 = 19 bytes.
        const qint64 small = qint64(sizeof "Section Questions\r\n") - 1; // the regular file's
        QTest::newRow("regular file") << u"regular"_s << 0 << gib;
        // The bound is inclusive: 19 bytes under a bound of 19 open, while the next row's bound of
        // 18 gives Overflow.
        QTest::newRow("regular file as large as the bound") << u"regular"_s << 0 << small;
        QTest::newRow("regular file a byte over the bound")
            << u"regular"_s << qb::FailNo::Overflow << small - 1;
        QTest::newRow("link to a regular file") << u"link"_s << 0 << gib;
        QTest::newRow("FIFO") << u"fifo"_s << qb::FailNo::PathFileAccess << gib;
        QTest::newRow("link to a FIFO") << u"fifolink"_s << qb::FailNo::PathFileAccess << gib;
        QTest::newRow("folder") << u"folder"_s << qb::FailNo::PathFileAccess << gib;
        QTest::newRow("socket") << u"socket"_s << qb::FailNo::PathFileAccess << gib;
        QTest::newRow("device") << u"/dev/zero"_s << qb::FailNo::PathFileAccess << gib;
        QTest::newRow("40 GB sparse file") << u"huge"_s << qb::FailNo::Overflow << gib;
        QTest::newRow("missing") << u"missing"_s << qb::FailNo::FileNotFound << gib;
        QTest::newRow("dangling link") << u"dangling"_s << qb::FailNo::PathNotFound << gib;
        // Beside a file named as its usual decoding, which must not open instead.
        QTest::newRow("name that is no UTF-8") << u"badname"_s << qb::FailNo::BadFileName << gib;
    }
    void open()
    {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        QFETCH(qint64, bound);
        // A kind that starts with a slash is already a full path, as /dev/zero is, and must not go
        // through make(), which would place it in the test folder.
        const QString path = kind.startsWith(u'/') ? kind : make(kind);
        QFile file;
        const std::optional<qb::Failure> result = qb::openRegularFile(file, path, bound);
        // An empty result means success and is mapped to 0, so one column describes both outcomes.
        QCOMPARE(result ? result->number : 0, failure);
        // A refusal must also leave the caller's QFile closed.
        QCOMPARE(file.isOpen(), failure == 0);
        if (failure == 0)
            QCOMPARE(file.readAll(), QByteArray("Section Questions\r\n"));
    }

    void saveRefusesNonFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << u"fifo"_s;
        QTest::newRow("link to a FIFO") << u"fifolink"_s;
        QTest::newRow("folder") << u"folder"_s;
    }
    // isFile() follows links, so the last check fails whether a regular file replaced the link
    // itself or the FIFO behind it.
    void saveRefusesNonFiles()
    {
        QFETCH(QString, kind);
        const QString path = make(kind);
        // Opening a FIFO for writing normally blocks until a reader appears, and there is none
        // here, so this call must return by itself.
        const std::optional<qb::Failure> failure = qb::saveFileGuarded(path, "data");
        QVERIFY(failure);
        QCOMPARE(failure->number, qb::FailNo::PathFileAccess);
        // Still what it was: no regular file took its place.
        QVERIFY(!QFileInfo(path).isFile());
    }

    // Neither the named file nor the one its usual decoding names is written.
    void saveRefusesANameThatIsNoUtf8()
    {
        const QString path = make(u"badname"_s);
        const std::optional<qb::Failure> failure = qb::saveFileGuarded(path, "data");
        QVERIFY(failure);
        QCOMPARE(failure->number, qb::FailNo::BadFileName);
        QVERIFY(failure->text().contains(u"UTF-8"_s));
        // The twin is the file whose proper name equals the usual decoding of the bad one; it must
        // keep its original contents.
        QFile twin(QDir(m_hostile->path()).filePath(qb::test::badNameTwin()));
        QVERIFY(twin.open(QIODevice::ReadOnly));
        QCOMPARE(twin.readAll(), qb::test::oneQuestionBase());
        // The path is joined as bytes because encoding a QString cannot give back a name that is
        // not valid UTF-8.
        const QByteArray raw =
            QFile::encodeName(m_hostile->path()) + '/' + qb::test::badNameBytes();
        const int fd = ::open(raw.constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        // The buffer has room for four bytes, the length of "data", so a count of one shows that
        // the old single byte was neither overwritten by the longer text nor added to.
        char kept[4] = {};
        QCOMPARE(::read(fd, kept, sizeof kept), ssize_t(1));
        ::close(fd);
        QCOMPARE(kept[0], 'x');
    }

    void namesFromTheSystem_data()
    {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("faithful");
        QTest::newRow("ASCII") << QByteArray("base.qb0") << u"base.qb0"_s << true;
        QTest::newRow("Cyrillic") << u"база.qb0"_s.toUtf8() << u"база.qb0"_s << true;
        // EF BF BD is the correct UTF-8 of U+FFFD, so this name is faithful although it shows a
        // replacement character. Merely looking for U+FFFD in the name would misjudge it.
        QTest::newRow("a real U+FFFD")
            << QByteArray("q\xEF\xBF\xBD.qb0") << u"q\uFFFD.qb0"_s << true;
        QTest::newRow("a character past the BMP")
            << QByteArray("\xF0\x9F\x98\x80.qb0") << u"\U0001F600.qb0"_s << true;
        QTest::newRow("byte FF") << QByteArray("q\xFF.qb0") << u"q\uFFFD.qb0"_s << false;
        // None of the four bytes is followed by a valid continuation, so each gives its own
        // U+FFFD.
        QTest::newRow("Windows-1251 name")
            << QByteArray("\xE1\xE0\xE7\xE0.qb0") << u"\uFFFD\uFFFD\uFFFD\uFFFD.qb0"_s << false;
        QTest::newRow("overlong NUL") << QByteArray("a\xC0\x80") << u"a\uFFFD\uFFFD"_s << false;
        // ED A0 80 would decode to the surrogate U+D800, which UTF-8 forbids; the three bytes are
        // shown as three replacements.
        QTest::newRow("encoded surrogate")
            << QByteArray("a\xED\xA0\x80") << u"a\uFFFD\uFFFD\uFFFD"_s << false;
        QTest::newRow("cut-off sequence") << QByteArray("a\xE2\x82") << u"a\uFFFD\uFFFD"_s << false;
        // Decoding picks up again after a bad byte: FF is replaced, and D0 B1 still gives its
        // letter.
        QTest::newRow("good after bad") << QByteArray("\xFF\xD0\xB1") << u"\uFFFDб"_s << false;
    }
    void namesFromTheSystem()
    {
        QFETCH(QByteArray, native);
        QFETCH(QString, shown);
        QFETCH(bool, faithful);
        const QString name = qb::nameFromNative(native);
        QCOMPARE(qb::isFaithfulName(name), faithful);
        QCOMPARE(qb::shownName(name), shown);
        // A faithful name turns back into the same bytes, so Qt's file calls reach the same file.
        // For the others the bytes differ, and opening by that name would reach a different entry
        // or none.
        if (faithful)
            QCOMPARE(QFile::encodeName(name), native);
        else
            QVERIFY(QFile::encodeName(name) != native);
    }

    void saveReplacesWholeFile()
    {
        const QString path = make(u"regular"_s);
        QCOMPARE(qb::saveFileGuarded(path, "new contents"), std::nullopt);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new contents"));
        // Hidden files are listed too, so a temporary file left behind under a name starting with
        // "regular" would be caught; the filter leaves out the fixtures of other kinds.
        QCOMPARE(QDir(m_dir.path()).entryList({u"regular*"_s}, QDir::Files | QDir::Hidden),
                 QStringList{u"regular"_s});
    }

    // A large file goes to the disk in steps: every byte lands in its place,
    // whatever the size against the step, over a longer or a shorter old file.
    void saveWritesEveryByteInPlace_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("oldSize");
        // The sizes below are set around a step of 1048576 bytes: one less, equal, one more, and
        // five steps plus 12345 bytes.
        constexpr qsizetype MiB = qsizetype(1) << 20;
        // Saving nothing over 100 old bytes must leave an empty file, not the old contents.
        QTest::newRow("empty") << qsizetype(0) << qsizetype(100);
        QTest::newRow("a byte short of a step") << MiB - 1 << qsizetype(0);
        QTest::newRow("one step exactly") << MiB << 3 * MiB;
        QTest::newRow("a step and a byte") << MiB + 1 << qsizetype(10);
        QTest::newRow("several steps and a rest") << 5 * MiB + 12345 << 8 * MiB;
    }

    void saveWritesEveryByteInPlace()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, oldSize);
        const QString path = make(u"regular"_s);
        // The old contents go in through the same guarded save, filled with 'o' so that leftovers
        // differ in length or value from the new bytes.
        QVERIFY(qb::saveFileGuarded(path, QByteArray(oldSize, 'o')) == std::nullopt);
        // Each word its own offset: a step written twice, out of order or short shows.
        QByteArray bytes(size, Qt::Uninitialized);
        // Byte i holds byte i % 4 of the number i, lowest first. Offset 2 gives 2 >> 16 = 0, while
        // offset 1048578, the same place one step later, gives 16, so swapped steps do not compare
        // equal.
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i >> (8 * (i % 4))) & 0xFF);
        QCOMPARE(qb::saveFileGuarded(path, bytes), std::nullopt);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == bytes);
        QCOMPARE(QDir(m_dir.path()).entryList({u"regular*"_s}, QDir::Files | QDir::Hidden),
                 QStringList{u"regular"_s});
    }
};

// Starts a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
