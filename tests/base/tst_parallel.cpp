// Background work: tasks run side by side, each once, and a throw reaches the
// caller only after every task has ended; a job tells its progress and end on
// its own thread; a thread the system refuses leaves its work to the caller.

#include "base/Parallel.h"

#include "RefusedThreads.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using qb::test::RefusedThreads;

// Exercises the background-work primitives with threads at hand and, where it matters, with thread
// creation refused. Refusal lasts as long as a RefusedThreads object lives, so a test places that
// object around exactly the calls it should affect. Tasks and jobs record what happened in
// captured locals, which the test thread checks once runTasks has returned or the event loop has
// delivered the job's signals. Most job checks therefore depend on order: start first, look before
// events are processed, then let QTRY macros run the loop.
class TestParallel : public QObject
{
    Q_OBJECT

private slots:
    void eachTaskOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("allowed"); // threads the system gives; -1: all asked for
        QTest::newRow("none") << 0 << -1;
        QTest::newRow("the caller's alone") << 1 << -1;
        QTest::newRow("several") << 9 << -1;
        QTest::newRow("several, every thread refused") << 9 << 0;
        QTest::newRow("several, two threads had") << 9 << 2;
    }
    void eachTaskOnce()
    {
        QFETCH(int, count);
        QFETCH(int, allowed);
        // Sized before any task runs and never resized, so tasks can count in their own slots
        // without the mutex. The set of thread ids is shared by them all and does need it.
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        std::mutex mutex;
        std::set<std::thread::id> threads;
        {
            // Stays null when nothing is refused. The inner scope ends the refusal before the
            // results are checked.
            std::unique_ptr<RefusedThreads> refusal;
            if (allowed >= 0)
                refusal = std::make_unique<RefusedThreads>(allowed);
            qb::runTasks(count, [&](int i) {
                ++runs[size_t(i)];
                const std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            });
            // The caller takes a share of the work itself, so one thread fewer than there are
            // tasks is asked for. With 9 tasks and 2 threads allowed, 8 are asked for and 6
            // refused.
            if (refusal)
                QCOMPARE(refusal->refused(), count - 1 - allowed);
        }
        for (int i = 0; i < count; ++i)
            QCOMPARE(runs[size_t(i)].load(), 1);
        if (allowed >= 0) // the caller's and the threads had
            QVERIFY(threads.size() <= size_t(allowed) + 1);
        // The set cannot be empty here, since the row that allows no thread has nine tasks. The
        // size check above leaves one id, and it must be the caller's.
        if (allowed == 0)
            QCOMPARE(*threads.begin(), std::this_thread::get_id());
    }

    void throwAfterAllEnded_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("on threads") << false;
        QTest::newRow("every thread refused") << true;
    }
    void throwAfterAllEnded()
    {
        QFETCH(bool, refused);
        std::atomic<int> ended{0};
        bool caught = false;
        std::unique_ptr<RefusedThreads> refusal;
        if (refused)
            refusal = std::make_unique<RefusedThreads>();
        try {
            qb::runTasks(6, [&](int i) {
                // Task 3 throws at once while the other five sleep first. If the throw reached the
                // caller early, the count of ended tasks would still be below 5.
                if (i == 3)
                    throw std::runtime_error("task 3");
                QThread::msleep(20);
                ++ended;
            });
        } catch (const std::runtime_error& e) {
            caught = QByteArray(e.what()) == "task 3";
        }
        QVERIFY(caught);
        QCOMPARE(ended.load(), 5);
    }

    void workerCount_data()
    {
        QTest::addColumn<int>("most");
        QTest::addColumn<qint64>("items");
        QTest::addColumn<qint64>("perWorker");
        QTest::addColumn<int>("expected"); // before the cores bound it
        QTest::newRow("bound by the most") << 3 << qint64(1000) << qint64(1) << 3;
        // 5000 items at 2500 each are enough for two workers, though eight are allowed.
        QTest::newRow("bound by the work") << 8 << qint64(5000) << qint64(2500) << 2;
        QTest::newRow("less than one worker's share") << 8 << qint64(10) << qint64(2500) << 1;
        QTest::newRow("no work") << 8 << qint64(0) << qint64(1) << 1;
        QTest::newRow("no share given") << 2 << qint64(7) << qint64(0) << 2;
        QTest::newRow("no most given") << 0 << qint64(7) << qint64(1) << 1;
        // 2 to the power of 40 does not fit an int, so a count narrowed too early would give a
        // wrong number of workers.
        QTest::newRow("work beyond int") << 4 << (qint64(1) << 40) << qint64(1) << 4;
    }
    void workerCount()
    {
        QFETCH(int, most);
        QFETCH(qint64, items);
        QFETCH(qint64, perWorker);
        QFETCH(int, expected);
        // hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1. On
        // a two-core machine the row that expects 4 is compared with 2.
        const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
        QCOMPARE(qb::workerCount(most, items, perWorker), std::min(expected, cores));
    }

    // The end comes through the event loop, never from inside start(), with
    // or without a thread; what the work made is there by then.
    void jobTellsItsEnd_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("on a thread") << false;
        QTest::newRow("thread refused") << true;
    }
    void jobTellsItsEnd()
    {
        QFETCH(bool, refused);
        qb::BackgroundJob job;
        int ends = 0;
        int made = 0;
        int madeAtEnd = 0;
        std::thread::id ranOn;
        connect(&job, &qb::BackgroundJob::ended, this, [&] {
            // Copies the result as the end arrives, so the test can tell that the work was
            // finished by then and not merely by the time of the later checks.
            madeAtEnd = made;
            ++ends;
        });
        {
            std::unique_ptr<RefusedThreads> refusal;
            if (refused)
                refusal = std::make_unique<RefusedThreads>();
            job.start([&] {
                ranOn = std::this_thread::get_id();
                made = 42;
            });
        }
        // Even when the refused thread made start() do the work itself, the job counts as running
        // until its end is delivered, and no events have been processed yet.
        QVERIFY(job.running());
        QCOMPARE(ends, 0);
        QTRY_COMPARE(ends, 1);
        QCOMPARE(madeAtEnd, 42);
        QVERIFY(!job.running());
        QCOMPARE(ranOn == std::this_thread::get_id(), refused);
        QVERIFY(!job.failure());
        // One more round of events would bring a second end, if one had been posted.
        QCoreApplication::processEvents();
        QCOMPARE(ends, 1);
    }

    // Progress told while one is on its way counts once; all of it comes
    // before the end.
    void jobMergesProgress()
    {
        qb::BackgroundJob job;
        QStringList told;
        connect(&job, &qb::BackgroundJob::progressed, this, [&] { told << u"progress"_s; });
        connect(&job, &qb::BackgroundJob::ended, this, [&] { told << u"end"_s; });
        job.start([&] {
            for (int i = 0; i < 100; ++i)
                job.tellProgress();
        });
        QTRY_VERIFY(!job.running());
        QCOMPARE(told, (QStringList{u"progress"_s, u"end"_s}));
    }

    // Waited for, or its receiver gone, a job tells nothing more; a throw is kept.
    void jobAfterWaitOrReceiverGone()
    {
        qb::BackgroundJob job;
        int ends = 0;
        connect(&job, &qb::BackgroundJob::ended, this, [&] { ++ends; });
        job.start([&] { job.tellProgress(); });
        job.wait();
        QVERIFY(!job.running());
        QCoreApplication::processEvents();
        QCOMPARE(ends, 0);

        // The first connection stays in place, so ends still counts this job. It reaching 1 shows
        // that the signal was sent while the destroyed receiver's lambda stayed silent.
        auto receiver = std::make_unique<QObject>();
        bool called = false;
        connect(&job, &qb::BackgroundJob::ended, receiver.get(), [&] { called = true; });
        job.start([] { throw std::runtime_error("failed"); });
        receiver.reset();
        QTRY_COMPARE(ends, 1);
        QVERIFY(!called);
        QVERIFY(job.failure());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(job.failure()));
    }

    void threadRefused()
    {
        qb::Thread thread;
        bool ran = false;
        {
            const RefusedThreads refusal;
            // Unlike a job or runTasks, a bare Thread does not fall back to the caller: start()
            // returns false and the function is not run.
            QVERIFY(!thread.start([&] { ran = true; }));
            QCOMPARE(refusal.refused(), 1);
        }
        QVERIFY(!thread.joinable());
        QVERIFY(!ran);
        // A refused start leaves the object reusable, so the same Thread can start once the
        // refusal is over.
        QVERIFY(thread.start([&] { ran = true; }));
        thread.join();
        QVERIFY(ran);
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
