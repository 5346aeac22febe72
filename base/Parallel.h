#pragma once

// Background work, all of it: threads the system may refuse, tasks side by
// side, and a job whose end is told on its owner's thread.

#include <QObject>
#include <QtGlobal>

#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <thread>

namespace qb {

// Threads worth giving `items` items of about `perWorker` each: at least one,
// at most `most` and at most the cores the system has.
int workerCount(int most, qint64 items = std::numeric_limits<qint64>::max(), qint64 perWorker = 1);

// A thread of its own, waited for when it goes. The system may refuse one
// (too many threads, no memory for a stack): start() then says so and the
// caller does the work itself.
class Thread
{
public:
    Thread() = default;
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&&) = delete;
    ~Thread() { join(); }

    // Waits for the thread it started before, if any. False when no thread
    // could be had: `work` has not run.
    bool start(std::function<void()> work);
    void join();
    bool joinable() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};

// Runs task(0) … task(count - 1) at once: task 0 on the caller's thread, each
// other on a thread of its own, or on the caller's when the system will not
// start one. Returns when all have ended and rethrows what the first task
// that threw threw.
void runTasks(int count, const std::function<void(int)>& task);

// Work on a thread of its own whose progress and end are told on the job's
// thread through its event loop, so receivers connected with a context object
// are never called once that is gone. When the system refuses a thread the
// work runs inside start(), and its end still comes through the event loop.
// Used from the thread the job lives in; one work at a time.
class BackgroundJob : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundJob(QObject* parent = nullptr);
    // Waits for the work.
    ~BackgroundJob() override;

    // A work still running is waited for first, as by wait().
    void start(std::function<void()> work);
    // From start() until ended() is emitted or wait() returns.
    bool running() const { return m_running; }
    // Waits for the work to end; neither progressed() nor ended() follows for it.
    void wait();
    // From the work: progressed() follows; calls while one is on its way count once.
    void tellProgress();
    // What the last work threw, null when it ended normally.
    std::exception_ptr failure() const { return m_failure; }

signals:
    void progressed();
    void ended();

    // From the work's thread to the job's.
    void workEnded(int generation, QPrivateSignal);
    void progressPending(int generation, QPrivateSignal);

private:
    void run(const std::function<void()>& work, int generation);
    void onWorkEnded(int generation);
    void onProgress(int generation);

    Thread m_thread;
    bool m_running = false;
    // Goes up with each start() and wait(): what an older work tells is dropped.
    std::atomic<int> m_generation{0};
    std::atomic<bool> m_progressPending{false};
    std::exception_ptr m_failure;
};

} // namespace qb
