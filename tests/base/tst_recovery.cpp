// Recovery copies, file fingerprints and the one-editor lock.

#include "BaseTestSupport.h"
#include "RefusedThreads.h"

#include "base/FileFingerprint.h"
#include "base/RecoveryStore.h"
#include "base/RecoveryWriter.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::test;
using qb::test::RefusedThreads;

namespace {

// Sets the file's modification time to `ns` (nanoseconds since the epoch).
bool setMtime(const QString& path, qint64 ns)
{
    // The first entry is the access time, the second the modification time; both get the same
    // value. 1500000000 ns splits into 1 s and 500000000 ns, as the nanosecond field must stay
    // below one second.
    const timespec times[2] = {{ns / 1000000000, ns % 1000000000},
                               {ns / 1000000000, ns % 1000000000}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Overwrites the bytes in place: the same file, the same size.
bool overwriteInPlace(const QString& path, const QByteArray& bytes)
{
    // ReadWrite opens without truncating and keeps the same file on disk. Bytes past the end of
    // the new text therefore stay as they were, and the size does not shrink.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.write(bytes) == bytes.size();
}

// The fingerprint is taken at the moment of the call, so the base file has to be written before
// this is called.
RecoveryInfo infoOf(const QString& basePath)
{
    RecoveryInfo info;
    info.basePath = basePath;
    info.baseName = QFileInfo(basePath).fileName();
    info.base = fingerprintFile(basePath);
    return info;
}

} // namespace

// Tests of RecoveryStore, BaseLock and RecoveryWriter against real files. Each test builds its
// store in a subfolder of a fresh temporary folder, so copies and locks left by one test are not
// seen by the next. Calls that can fail return an optional failure, which is why success is
// written as a negation, as in !store.write(...). Tests that need another process fork one and
// wait for its end before they look at what it left.
class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init() before each test function and each data row. Assigning the new
        // folder destroys the old QTemporaryDir, which removes its files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void hashIsTheSameInPieces_data()
    {
        QTest::addColumn<int>("cut");
        // Cut 0 makes the first piece empty; the other cuts fall before, on and after 8 and 16,
        // and well past them.
        for (int cut : {0, 1, 7, 8, 9, 15, 16, 33})
            QTest::addRow("cut %d", cut) << cut;
    }
    void hashIsTheSameInPieces()
    {
        QFETCH(int, cut);
        const QByteArray bytes = "Кто написал «Евгения Онегина»? 1833 год, А. С. Пушкин"_ba;
        ByteHash pieces;
        // The two pieces meet without gap or overlap: a cut of 7 adds bytes 0 to 6, then byte 7 to
        // the end.
        pieces.add(QByteArrayView(bytes).first(cut));
        pieces.add(QByteArrayView(bytes).sliced(cut));
        QCOMPARE(pieces.value(), hashBytes(bytes));
        // One byte more, or one changed, is another hash.
        QVERIFY(hashBytes(QByteArray(bytes + ' ')) != hashBytes(bytes));
        QByteArray changed = bytes;
        // Flipping the lowest bit always gives a different byte, whatever stood there. The text is
        // longer than the largest cut, so the index is valid.
        changed[cut] = char(changed[cut] ^ 1);
        QVERIFY(hashBytes(changed) != hashBytes(bytes));
    }

    // Every way another program may have written the file is told apart from
    // the file as it was; the file left alone is not.
    void fingerprintSeesChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changed");
        QTest::newRow("untouched") << u"none"_s << false;
        QTest::newRow("time only") << u"touch"_s << true;
        QTest::newRow("appended") << u"append"_s << true;
        QTest::newRow("same size, same time") << u"inplace"_s << true;
        QTest::newRow("replaced by rename") << u"rename"_s << true;
        QTest::newRow("removed") << u"remove"_s << true;
    }
    void fingerprintSeesChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, changed);
        const QString path = m_dir->filePath(u"base.qb0"_s);
        QVERIFY(writeAll(path, "Вопрос: столица Австралии? Канберра"_ba));
        const FileFingerprint before = fingerprintFile(path);
        QVERIFY(before.exists && before.hashed);

        if (change == u"touch")
            QVERIFY(setMtime(path, before.mtimeNs + 1000000000));
        else if (change == u"append")
            QVERIFY(writeAll(path, readAll(path) + '!'));
        else if (change == u"inplace") {
            // In UTF-8 this text is two bytes shorter than the first one, but the file is not
            // truncated, so its size is unchanged.
            QVERIFY(overwriteInPlace(path, "Вопрос: столица Австралии? Сидней!!"_ba));
            // Writing moved the modification time, so it is put back afterwards. Only the contents
            // are then left to tell the rewrite by, at least for size and time.
            QVERIFY(setMtime(path, before.mtimeNs));
        } else if (change == u"rename") {
            // The replacement has the same bytes, size and modification time as the original, yet
            // it is another file moved over the path and must count as a change.
            const QString other = m_dir->filePath(u"other"_s);
            QVERIFY(writeAll(other, readAll(path)));
            QVERIFY(setMtime(other, before.mtimeNs));
            QVERIFY(::rename(QFile::encodeName(other), QFile::encodeName(path)) == 0);
        } else if (change == u"remove")
            QVERIFY(QFile::remove(path));

        const FileFingerprint after = fingerprintFile(path);
        QCOMPARE(!before.sameAs(after), changed);
        // Size and time alone miss a rewrite that keeps both.
        if (change == u"inplace")
            QVERIFY(before.sameAs(statFile(path)));
    }

    // A large file is hashed in pieces: its ends and a page of every MiB.
    void largeFileRewrittenInPlace_data()
    {
        QTest::addColumn<qint64>("at");
        QTest::newRow("first byte") << qint64(0);
        // The file is 3 MiB, so the offsets tried are 0, 1048676 and 3145727, its last byte.
        QTest::newRow("a page a MiB in") << qint64(1 << 20) + 100;
        QTest::newRow("last byte") << qint64((3 << 20) - 1);
    }
    void largeFileRewrittenInPlace()
    {
        QFETCH(qint64, at);
        const QString path = m_dir->filePath(u"large.qb0"_s);
        QVERIFY(writeAll(path, QByteArray(3 << 20, 'q')));
        const FileFingerprint before = fingerprintFile(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(at) && f.write("!", 1) == 1);
        // Closing flushes the buffered byte. If that happened after setMtime, the write would set
        // a new time and the change would show without any hashing.
        f.close();
        QVERIFY(setMtime(path, before.mtimeNs));
        QVERIFY(!before.sameAs(fingerprintFile(path)));
    }

    void copyKeepsTheBaseAndWhatItSays()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        const QString base = m_dir->filePath(u"Викторина.qb0"_s);
        QVERIFY(writeAll(base, "old"_ba));
        // CR LF pairs, a control byte and Cyrillic text must all come back byte for byte, so the
        // body may not pass through any text conversion.
        const QByteArray body = "Section Questions\r\n    \x01текст\r\n"_ba;
        RecoveryInfo info = infoOf(base);
        info.zeroInfo = true;
        const QString key = RecoveryStore::keyFor(base);
        QVERIFY(!store.write(key, info, body));

        const QList<RecoveryCopy> copies = store.copies();
        QCOMPARE(copies.size(), 1);
        const RecoveryCopy& copy = copies[0];
        QCOMPARE(copy.unreadable, QString());
        QCOMPARE(copy.key, key);
        QCOMPARE(copy.info.basePath, base);
        QCOMPARE(copy.info.baseName, u"Викторина.qb0"_s);
        QVERIFY(copy.info.zeroInfo);
        QVERIFY(copy.info.base == info.base);
        // Compares with a tolerance of a minute, since the clock moves on between the write and
        // the check.
        QVERIFY(qAbs(copy.written.secsTo(QDateTime::currentDateTime())) < 60);

        const QString target = m_dir->filePath(u"restored"_s);
        QVERIFY(!store.extractBase(copy, target));
        QCOMPARE(readAll(target), body);
        // The base itself is not touched by any of it.
        QCOMPARE(readAll(base), "old"_ba);
    }

    void keyIsTheSameForEverySpelling()
    {
        const QString base = m_dir->filePath(u"a.qb0"_s);
        QVERIFY(writeAll(base, "x"_ba));
        QVERIFY(QFile::link(base, m_dir->filePath(u"link.qb0"_s)));
        const QString key = RecoveryStore::keyFor(base);
        // The folder "sub" does not exist, so the spelling has to be resolved without its help.
        // The symbolic link on the next line has to lead to its target for the keys to agree.
        QCOMPARE(RecoveryStore::keyFor(m_dir->path() + u"/./sub/../a.qb0"_s), key);
        QCOMPARE(RecoveryStore::keyFor(m_dir->filePath(u"link.qb0"_s)), key);
        // No file of this name exists; a key can be had for a path before anything is saved there.
        QVERIFY(RecoveryStore::keyFor(m_dir->filePath(u"b.qb0"_s)) != key);
        // A base without a file has no path to derive a key from, so two calls must give two
        // different keys.
        QVERIFY(RecoveryStore::newBaseKey() != RecoveryStore::newBaseKey());
    }

    // A copy damaged after it was written is said to be unreadable, never
    // handed to the loader.
    void damagedCopyIsUnreadable_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a byte of the base changed") << u"flip"_s;
        QTest::newRow("cut short") << u"cut"_s;
        QTest::newRow("no header") << u"foreign"_s;
        QTest::newRow("empty") << u"empty"_s;
    }
    void damagedCopyIsUnreadable()
    {
        QFETCH(QString, damage);
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        const QString key = RecoveryStore::keyFor(m_dir->filePath(u"a.qb0"_s));
        QVERIFY(!store.write(key, RecoveryInfo{}, "Section Questions\r\nEnd Section\r\n"_ba));
        const QString file = store.copyPath(key);
        // The damage is done to the finished file from outside the store, so nothing in the
        // store's own state can know of it.
        QByteArray bytes = readAll(file);
        if (damage == u"flip")
            bytes[bytes.size() - 3] = 'X';
        else if (damage == u"cut")
            bytes.chop(5);
        else if (damage == u"foreign")
            bytes = "Section Questions\r\n"_ba;
        else
            bytes.clear();
        QVERIFY(writeAll(file, bytes));

        const QList<RecoveryCopy> copies = store.copies();
        // The damaged copy is still listed, with the reason in its unreadable field, so it does
        // not vanish without a word.
        QCOMPARE(copies.size(), 1);
        QVERIFY(!copies[0].unreadable.isEmpty());
        const QString target = m_dir->filePath(u"restored"_s);
        QVERIFY(store.extractBase(copies[0], target));
        // Refusing is not enough: no file may be left at the target that could be taken for a
        // restored base.
        QVERIFY(!QFile::exists(target));
    }

    void setAsideKeepsTheNewest()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        QStringList keys;
        // Two more than are kept, so exactly keys[0] and keys[1] have to be dropped and keys[2] is
        // the oldest one left.
        for (int i = 0; i < RecoveryStore::KeptAside + 2; ++i) {
            const QString key = RecoveryStore::newBaseKey();
            keys << key;
            QVERIFY(!store.write(key, RecoveryInfo{}, QByteArray::number(i)));
            store.setAside(key);
            QVERIFY(!store.exists(key));
            QTest::qWait(2); // names carry the time to the millisecond
        }
        const QStringList aside = store.aside();
        QCOMPARE(aside.size(), RecoveryStore::KeptAside);
        // The newest first; the two oldest are gone.
        QVERIFY(aside[0].endsWith(keys.last() + u".qbr"_s));
        QVERIFY(aside.last().endsWith(keys[2] + u".qbr"_s));
        // Copies set aside are listed by aside() alone; copies() would otherwise offer them again.
        QVERIFY(store.copies().isEmpty());
    }

    // A writer killed at any moment of a copy leaves the copy before it, or
    // the new one, whole.
    void killDuringWriteLeavesAWholeCopy()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        const QString key = RecoveryStore::keyFor(m_dir->filePath(u"big.qb0"_s));
        // The two bodies differ in length and in every byte, so a file mixed from both, or cut
        // short, equals neither. Their size makes a write long enough to be hit by the kill.
        const QByteArray first(6 << 20, 'a');
        const QByteArray second(5 << 20, 'b');
        // Written before the first fork, so there is a whole copy to find even if the child is
        // killed before it writes anything.
        QVERIFY(!store.write(key, RecoveryInfo{}, first));
        for (int delayMs : {0, 1, 3, 7, 15, 30}) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // The child has no way out of this loop but the signal, so it cannot go on into
                // the rest of the tests.
                for (;;) {
                    store.write(key, RecoveryInfo{}, second);
                    store.write(key, RecoveryInfo{}, first);
                }
            }
            QThread::msleep(ulong(delayMs));
            ::kill(child, SIGKILL);
            // The wait makes sure that the child is gone before the folder is read; the status
            // itself is of no interest, as the end was forced.
            int status = 0;
            ::waitpid(child, &status, 0);
            const QList<RecoveryCopy> copies = store.copies();
            // A write cut off halfway may leave something behind, but it must not be listed as a
            // second copy.
            QCOMPARE(copies.size(), 1);
            QCOMPARE(copies[0].unreadable, QString());
            const QString target = m_dir->filePath(u"restored"_s);
            QVERIFY(!store.extractBase(copies[0], target));
            const QByteArray body = readAll(target);
            QVERIFY2(body == first || body == second, qPrintable(QString::number(delayMs)));
        }
    }

    void lockAllowsOneHolder()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        const QString lockFile = store.lockPath(RecoveryStore::keyFor(u"/x/base.qb0"_s));
        // Both locks belong to this one process, so the second must be refused even though the
        // holder is the same process and not another one.
        BaseLock first, second;
        QCOMPARE(first.take(lockFile), BaseLock::Result::Taken);
        QCOMPARE(second.take(lockFile), BaseLock::Result::HeldElsewhere);
        QVERIFY(!second.held());
        first.release();
        // The object that was refused before can try again; a failed take does not spoil it.
        QCOMPARE(second.take(lockFile), BaseLock::Result::Taken);
    }

    void lockOfAnEndedProcessIsTakenOver()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        const QString lockFile = store.lockPath(u"b-dead"_s);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child must end through _exit: it skips destructors and exit handlers, so the lock is
        // left unreleased, and the child does not run the remaining tests a second time.
        if (child == 0) {
            auto* lock = new BaseLock; // never released: the process just ends
            ::_exit(lock->take(lockFile) == BaseLock::Result::Taken ? 0 : 1);
        }
        // An ended child keeps its process id until it is waited for, so the takeover is tried
        // after this.
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The file outlived its process, so the take below meets a leftover lock and not a free
        // path.
        QVERIFY(QFile::exists(lockFile));
        BaseLock lock;
        QCOMPARE(lock.take(lockFile), BaseLock::Result::Taken);
    }

    void staleLocksWithoutACopyAreRemoved()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        // Three cases: a leftover lock whose base has a copy, a leftover lock without one, and a
        // lock that this process still holds. Only the second may be removed.
        const QString withCopy = RecoveryStore::newBaseKey();
        const QString without = RecoveryStore::newBaseKey();
        const QString held = RecoveryStore::newBaseKey();
        QVERIFY(!store.write(withCopy, RecoveryInfo{}, "x"_ba));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child leaves both locks behind and reports through its exit code whether it had
        // taken them: 0 needs both, so the check below covers the setup too.
        if (child == 0) {
            auto* a = new BaseLock;
            auto* b = new BaseLock;
            ::_exit(a->take(store.lockPath(withCopy)) == BaseLock::Result::Taken &&
                            b->take(store.lockPath(without)) == BaseLock::Result::Taken
                        ? 0
                        : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        BaseLock mine;
        QCOMPARE(mine.take(store.lockPath(held)), BaseLock::Result::Taken);

        store.removeStaleLocks();
        QVERIFY(!QFile::exists(store.lockPath(without)));
        QVERIFY(QFile::exists(store.lockPath(withCopy))); // asked about at start
        QVERIFY(QFile::exists(store.lockPath(held)));     // a running editor's
        // The file's presence alone would not show that the lock still works, so a second holder
        // is tried and must be turned away.
        BaseLock other;
        QCOMPARE(other.take(store.lockPath(held)), BaseLock::Result::HeldElsewhere);
    }

    void lockWhereNoneCanBeMade()
    {
        // A plain file stands where the store's folder belongs, so nothing can be created beneath
        // it. The result must be Unavailable and not HeldElsewhere, since no other editor is
        // involved.
        const QString blocker = m_dir->filePath(u"recovery"_s);
        QVERIFY(writeAll(blocker, "a file where the folder should be"_ba));
        BaseLock lock;
        QCOMPARE(lock.take(blocker + u"/b-x.lock"_s), BaseLock::Result::Unavailable);
    }

    void writerWritesInTheBackgroundAndTells()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        auto env = makeEnv();
        newBase(*env);
        env->store.QuestText[1] = u"Сколько лет длилась Столетняя война?"_s;
        env->store.QuestVersions[1] = {u"116"_s, u"100"_s, u"99"_s, u"101"_s};
        env->store.QuestReady[1] = 1;
        env->store.setCount(1);
        QByteArray expected;
        QVERIFY(!env->file.buildFile(expected));

        // Declared before the writer and thus destroyed after it, so the context and the list
        // outlive the writer that reports to them.
        QObject context;
        QStringList told;
        RecoveryWriter writer(store);
        writer.setDoneHandler(&context, [&](const QString& key, std::optional<Failure> failure) {
            // The write may run on another thread, but the handler must be called on the context's
            // thread, where the list can be changed without a lock.
            QCOMPARE(QThread::currentThread(), context.thread());
            told << key + (failure ? u" failed"_s : u" ok"_s);
        });
        RecoveryInfo info;
        info.zeroInfo = true;
        writer.write(u"n-1"_s, info, env->store);
        // Waits for the writing, not for the telling. The handler's call still has to come through
        // the event loop, so the next check is a QTRY one.
        writer.waitIdle();
        QTRY_COMPARE(told, QStringList{u"n-1 ok"_s});

        // The copy reads back as the base the store would save: the loader's
        // random draws differ, the decoded texts do not.
        const QList<RecoveryCopy> copies = store.copies();
        QCOMPARE(copies.size(), 1);
        const QString target = m_dir->filePath(u"restored.qb0"_s);
        QVERIFY(!store.extractBase(copies[0], target));
        // A second environment loads the restored file as its own base, so what is compared comes
        // from the copy and not from the store that made it.
        auto back = makeEnv();
        back->fields.BaseName = target;
        QVERIFY(back->file.LoadBase().whole());
        QCOMPARE(back->store.QuestText[1], env->store.QuestText[1]);
        QCOMPARE(back->store.QuestVersions[1], env->store.QuestVersions[1]);

        writer.remove(u"n-1"_s);
        // Removal is handed over like a write, so the file's absence can be checked only after the
        // writer is idle.
        writer.waitIdle();
        QVERIFY(!store.exists(u"n-1"_s));
    }

    // Later copies update the snapshot the writer is done with: every kind of
    // change since the copy before is in the next one.
    void laterCopyHoldsEveryChange()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        auto env = makeEnv();
        newBase(*env);
        for (int n = 1; n <= 3; ++n) {
            env->store.QuestText[n] = u"Вопрос о столице №"_s + QString::number(n);
            env->store.QuestVersions[n] = {u"Москва"_s, u"Тверь"_s, u"Псков"_s, u"Вологда"_s};
            env->store.QuestReady[n] = 1;
        }
        env->store.setCount(3);
        RecoveryWriter writer(store);
        writer.write(u"n-5"_s, RecoveryInfo{}, env->store);
        // The writer has to be done with the first snapshot before the edits start; the second
        // write then updates it instead of meeting one still in use.
        writer.waitIdle();

        env->store.QuestText[1] += u" (уточнён)"_s;     // edited in place
        env->store.QuestVersions[2][3] = u"Новгород"_s; // an answer replaced
        // Question 3 is emptied first and the count lowered after it. The copy must show both: a
        // count of 2 and a third question that is no longer ready.
        env->store.freeQuest(3);                        // deleted
        env->store.setCount(2);
        env->store.BaseInformation[Author] = u"Пётр Сидоров"_s; // the record
        writer.write(u"n-5"_s, RecoveryInfo{}, env->store);
        writer.waitIdle();

        const QString target = m_dir->filePath(u"restored.qb0"_s);
        // Both writes used one key, so the second copy replaced the first and the first entry is
        // the later state.
        QVERIFY(!store.extractBase(store.copies().first(), target));
        auto back = makeEnv();
        back->fields.BaseName = target;
        QVERIFY(back->file.LoadBase().whole());
        QCOMPARE(back->store.count(), 2);
        QCOMPARE(back->store.QuestText[1], env->store.QuestText[1]);
        QCOMPARE(back->store.QuestVersions[2], env->store.QuestVersions[2]);
        QVERIFY(!back->store.isReady(3));
        QCOMPARE(back->store.BaseInformation[Author], u"Пётр Сидоров"_s);
    }

    // No thread to be had: every job is done as it is handed over, and its
    // end is still told through the event loop.
    void writerWithoutAThread()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        auto env = makeEnv();
        newBase(*env);
        QObject context;
        QStringList told;
        // Made before the writer and destroyed after it, so the refusal covers any thread the
        // writer asks for in its whole life.
        const RefusedThreads refusal;
        RecoveryWriter writer(store);
        writer.setDoneHandler(&context, [&](const QString& key, std::optional<Failure> failure) {
            told << key + (failure ? u" failed"_s : u" ok"_s);
        });
        writer.write(u"n-6"_s, RecoveryInfo{}, env->store);
        // No waitIdle() comes before this: without a thread the file is there as soon as write()
        // returns. The handler has still not been called, since no events have been processed.
        QVERIFY(store.exists(u"n-6"_s));
        QVERIFY(told.isEmpty());
        writer.setAside(u"n-6"_s);
        QCOMPARE(store.aside().size(), 1);
        writer.waitIdle();
        QTRY_COMPARE(told, QStringList{u"n-6 ok"_s});
        QVERIFY(refusal.refused() >= 1);
    }

    // Removal after a write that is still waiting: no copy comes back.
    void removalWinsOverAWaitingCopy()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        auto env = makeEnv();
        newBase(*env);
        RecoveryWriter writer(store);
        // Repeated because the timing varies: a removal may find the copy waiting, being written
        // or finished. The last job is a removal in each case, so no file may remain.
        for (int i = 0; i < 20; ++i) {
            writer.write(u"n-2"_s, RecoveryInfo{}, env->store);
            writer.remove(u"n-2"_s);
        }
        writer.waitIdle();
        QVERIFY(!store.exists(u"n-2"_s));
    }

    // A copy set aside right after it was handed over is written first.
    void setAsideAfterAWaitingCopyKeepsIt()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        auto env = makeEnv();
        newBase(*env);
        RecoveryWriter writer(store);
        writer.write(u"n-4"_s, RecoveryInfo{}, env->store);
        // Handed over without waiting between the two. If setting aside overtook the write or
        // dropped it, the aside list would be empty or the copy would stay under its key.
        writer.setAside(u"n-4"_s);
        writer.waitIdle();
        QVERIFY(!store.exists(u"n-4"_s));
        QCOMPARE(store.aside().size(), 1);
    }

    void writerTellsAFailure()
    {
        const QString blocker = m_dir->filePath(u"recovery"_s);
        QVERIFY(writeAll(blocker, "a file where the folder should be"_ba));
        RecoveryStore store(blocker);
        auto env = makeEnv();
        newBase(*env);
        QObject context;
        // Keeps the failures themselves, so that the message can be checked after the handler has
        // returned.
        QList<std::optional<Failure>> told;
        RecoveryWriter writer(store);
        writer.setDoneHandler(
            &context, [&](const QString&, std::optional<Failure> failure) { told << failure; });
        writer.write(u"n-3"_s, RecoveryInfo{}, env->store);
        // Waits by running the event loop, which both gives the writer time and lets its report
        // arrive.
        QTRY_COMPARE(told.size(), 1);
        QVERIFY(told[0].has_value());
        QVERIFY(!told[0]->text().isEmpty());
    }

    // The handler may hold on to its context: once that is gone, copies
    // still written are not told.
    void writerTellsNoContextThatIsGone()
    {
        RecoveryStore store(m_dir->filePath(u"recovery"_s));
        auto env = makeEnv();
        newBase(*env);
        QStringList told;
        RecoveryWriter writer(store);
        // Held by pointer so that it can be destroyed in the middle of the test, while the writer
        // lives on.
        auto context = std::make_unique<QObject>();
        writer.setDoneHandler(context.get(),
                              [&](const QString& key, std::optional<Failure>) { told << key; });
        writer.write(u"n-7"_s, RecoveryInfo{}, env->store);
        writer.waitIdle();
        // Shows first that the handler works with its context alive; otherwise the silence about
        // n-8 would prove nothing.
        QTRY_COMPARE(told, QStringList{u"n-7"_s});
        writer.write(u"n-8"_s, RecoveryInfo{}, env->store);
        context.reset();
        writer.waitIdle();
        // Losing the context silences the report but does not cancel the write.
        QVERIFY(store.exists(u"n-8"_s));
        // Gives a report that was already posted the chance to arrive, so the unchanged list below
        // means that none was delivered.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(told, QStringList{u"n-7"_s});
    }

private:
    // Owned by the test object and replaced by init(), so paths taken from it hold for one test
    // run only.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
