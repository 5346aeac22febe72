// Tasks run side by side: each once, and a throw reaches the caller only after
// every task has ended.

#include "base/Parallel.h"

#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <vector>

// Counts how often runTasks calls back for each index, then makes one of six tasks throw and
// checks that the caller catches that exception with the other five already counted.
class TestParallel : public QObject
{
    Q_OBJECT

private slots:
    void eachTaskOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("the caller's alone") << 1;
        QTest::newRow("several") << 9;
    }
    void eachTaskOnce()
    {
        QFETCH(int, count);
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        qb::runTasks(count, [&](int i) { ++runs[size_t(i)]; });
        for (int i = 0; i < count; ++i)
            QCOMPARE(runs[size_t(i)].load(), 1);
    }

    void throwAfterAllEnded()
    {
        std::atomic<int> ended{0};
        bool caught = false;
        try {
            qb::runTasks(6, [&](int i) {
                if (i == 3)
                    throw std::runtime_error("task 3");
                // The pause keeps the other tasks busy past the throw, so a runTasks that returned
                // early would leave ended below 5.
                QThread::msleep(20);
                ++ended;
            });
        } catch (const std::runtime_error& e) {
            caught = QByteArray(e.what()) == "task 3";
        }
        QVERIFY(caught);
        // Six tasks minus the one that throws before its increment gives 5.
        QCOMPARE(ended.load(), 5);
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
