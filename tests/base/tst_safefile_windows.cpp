// The guarded open and save where Windows differs: devices and folders judged
// by the handle, the new file moved over the old one, UTF-16 names.

#include "base/SafeFile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Serves both as fixture contents and, through its size of 19 bytes, as the bound in open_data().
const QByteArray Old = "Section Questions\r\n";

// Opening for writing empties an existing file, so it can be called again on the same path. The
// QFile closes on return, which puts the bytes in place before the caller goes on.
bool putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The text returned when the open fails keeps an unreadable file from passing as an empty one,
// which matters for the "empty" row of saveReplaces().
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}
} // namespace

// Runs the same two calls, qb::openRegularFile() and qb::saveFileGuarded(), against Windows paths.
// The open rows share m_dir and only read from it once it is set up; each save row works in a
// temporary folder of its own, so its listing shows exactly what the save left.
class TestSafeFileWindows : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void open_data()
    {
        QTest::addColumn<QString>("name"); // in the test folder, unless a device
        QTest::addColumn<int>("failure");  // 0: opens
        QTest::addColumn<qint64>("bound");
        // The exact size is used as the bound, so the "regular file" row also shows that the bound
        // is inclusive; one byte less, 18, gives Overflow.
        const qint64 size = Old.size();
        QTest::newRow("regular file") << u"база.qb0"_s << 0 << size;
        QTest::newRow("a byte over the bound") << u"база.qb0"_s << qb::FailNo::Overflow << size - 1;
        QTest::newRow("folder") << u"папка.qb0"_s << qb::FailNo::PathFileAccess << size;
        QTest::newRow("NUL device") << u"NUL"_s << qb::FailNo::PathFileAccess << size;
        QTest::newRow("missing") << u"нет.qb0"_s << qb::FailNo::FileNotFound << size;
        QTest::newRow("missing folder") << u"нет/x.qb0"_s << qb::FailNo::PathNotFound << size;
    }
    void open()
    {
        QFETCH(QString, name);
        QFETCH(int, failure);
        QFETCH(qint64, bound);
        QVERIFY(putFile(path(u"база.qb0"_s), Old));
        // After the first row the folder already exists and mkdir() returns false, so its result
        // is not checked.
        QDir(m_dir.path()).mkdir(u"папка.qb0"_s);
        // The device name must be passed bare; joined to the test folder it would be a path inside
        // that folder.
        const QString target = name == u"NUL"_s ? name : path(name);
        QFile file;
        const std::optional<qb::Failure> result = qb::openRegularFile(file, target, bound);
        QCOMPARE(result ? result->number : 0, failure);
        QCOMPARE(file.isOpen(), failure == 0);
        if (failure == 0)
            QCOMPARE(file.readAll(), Old);
    }

    // The new bytes replace the old ones whole, under a Cyrillic name, and
    // nothing is left beside them.
    void saveReplaces_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("larger") << QByteArray(100000, 'x');
        QTest::newRow("smaller") << QByteArray("y");
        QTest::newRow("empty") << QByteArray();
    }
    void saveReplaces()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"вопросы.qb1"_s);
        QVERIFY(putFile(target, Old));
        // An empty optional means the save succeeded.
        QVERIFY(!qb::saveFileGuarded(target, bytes));
        QCOMPARE(fileBytes(target), bytes);
        // Hidden files are listed as well, so a leftover temporary file would show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"вопросы.qb1"_s});
    }

    void saveFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("failure");
        QTest::newRow("onto a folder") << u"папка.qb0"_s << qb::FailNo::PathFileAccess;
        QTest::newRow("into a missing folder") << u"нет/x.qb0"_s << qb::FailNo::PathNotFound;
        QTest::newRow("over a read-only file") << u"только.qb0"_s << qb::FailNo::PermissionDenied;
    }
    // A refused save leaves what was there as it was, and no new file beside it.
    void saveFailures()
    {
        QFETCH(QString, name);
        QFETCH(int, failure);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(u"папка.qb0"_s);
        const QString readOnly = dir.filePath(u"только.qb0"_s);
        QVERIFY(putFile(readOnly, Old));
        // Leaving out the write flags makes the file read-only, which is what the PermissionDenied
        // row depends on.
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadUser));
        // Taken after all fixtures exist, so the later comparison shows only what the save
        // changed.
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const std::optional<qb::Failure> result = qb::saveFileGuarded(dir.filePath(name), "data");
        // Write access comes back before the first check, because a failed check returns at once
        // and the temporary folder must still be able to delete the file.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(result);
        QCOMPARE(result->number, failure);
        // Checked in every row, including those where the save was aimed elsewhere.
        QCOMPARE(fileBytes(readOnly), Old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
};

QTEST_GUILESS_MAIN(TestSafeFileWindows)
#include "tst_safefile_windows.moc"
