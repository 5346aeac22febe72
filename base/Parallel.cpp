/*
 * Runs work on threads and falls back to the calling thread when the system refuses one.
 * Thread::start() reports the refusal, and runTasks() and BackgroundJob::start() then do the work
 * themselves. A job's work tells its progress and end by queued signals that carry a generation
 * number; the slots compare it with the current one, so what a replaced or waited-for work told is
 * dropped.
 */
#include "Parallel.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace qb {

// 2500 items at 1000 each want 2 workers; 900 want 0, raised to 1.
int workerCount(int most, qint64 items, qint64 perWorker)
{
    // hardware_concurrency() may return 0 when the number of cores is not known.
    const qint64 cores = std::max(1u, std::thread::hardware_concurrency());
    const qint64 wanted = items / std::max<qint64>(perWorker, 1);
    return int(std::clamp<qint64>(wanted, 1, std::max<qint64>(1, std::min<qint64>(most, cores))));
}

bool Thread::start(std::function<void()> work)
{
    // Assigning to a std::thread that is still joinable would end the program.
    join();
    try {
        m_thread = std::thread(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void Thread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void runTasks(int count, const std::function<void(int)>& task)
{
    // One slot for each task, so the threads store without a lock; the joins come before the slots
    // are read.
    std::vector<std::exception_ptr> errors(size_t(std::max(count, 0)));
    const auto run = [&](int i) {
        try {
            task(i);
        } catch (...) {
            errors[size_t(i)] = std::current_exception();
        }
    };
    std::vector<Thread> workers(size_t(std::max(count - 1, 0)));
    std::vector<int> left; // tasks whose thread could not be started
    for (int i = 1; i < count; ++i) {
        if (!workers[size_t(i - 1)].start([&run, i] { run(i); }))
            left.push_back(i);
    }
    if (count > 0)
        run(0);
    for (int i : left)
        run(i);
    for (Thread& worker : workers)
        worker.join();
    for (const std::exception_ptr& e : errors) {
        if (e)
            std::rethrow_exception(e);
    }
}

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent)
{
    // Queued even when emitted here (a refused thread): told from the event
    // loop, never from inside start().
    connect(this, &BackgroundJob::workEnded, this, &BackgroundJob::onWorkEnded,
            Qt::QueuedConnection);
    connect(this, &BackgroundJob::progressPending, this, &BackgroundJob::onProgress,
            Qt::QueuedConnection);
}

BackgroundJob::~BackgroundJob()
{
    wait();
}

void BackgroundJob::start(std::function<void()> work)
{
    wait();
    m_running = true;
    m_failure = nullptr;
    m_progressPending = false;
    const int generation = ++m_generation;
    if (!m_thread.start([this, work, generation] { run(work, generation); }))
        run(work, generation);
}

void BackgroundJob::run(const std::function<void()>& work, int generation)
{
    try {
        work();
    } catch (...) {
        m_failure = std::current_exception();
    }
    emit workEnded(generation, QPrivateSignal());
}

void BackgroundJob::wait()
{
    // Raised before the join, so that an end signal already queued, or sent during the wait,
    // carries an older number.
    ++m_generation;
    m_thread.join();
    m_running = false;
}

void BackgroundJob::tellProgress()
{
    // A work that was waited for tells an old generation: the slot drops it.
    if (!m_progressPending.exchange(true))
        emit progressPending(m_generation, QPrivateSignal());
}

void BackgroundJob::onWorkEnded(int generation)
{
    if (generation != m_generation)
        return;
    m_thread.join();
    m_running = false;
    emit ended();
}

void BackgroundJob::onProgress(int generation)
{
    // Cleared before the signal goes out: a tellProgress() during progressed() then queues another
    // one.
    m_progressPending = false;
    if (generation == m_generation && m_running)
        emit progressed();
}

} // namespace qb
