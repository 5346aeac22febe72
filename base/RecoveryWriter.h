#pragma once

#include "Parallel.h"
#include "RecoveryStore.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace qb {

class QuestionStore;

// Writes recovery copies on a thread of its own, so typing never waits for a
// base to be encoded and synced. Jobs run in order; a copy that is still
// waiting is replaced by a newer one of the same base, and a removal drops it.
// Where the system refuses the thread, each job runs when it is handed over.
class RecoveryWriter
{
public:
    // Told on `context`'s thread once a copy was written (no failure) or could
    // not be.
    using DoneHandler = std::function<void(const QString& key, std::optional<Failure>)>;

    explicit RecoveryWriter(RecoveryStore& store);
    // Finishes every job handed over (a removal among them) first.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    void setDoneHandler(QObject* context, DoneHandler handler);

    // A copy of `store` as it is now. The caller's share is a snapshot of the
    // store: after the first, only the texts changed since are copied.
    void write(const QString& key, const RecoveryInfo& info, const QuestionStore& store);
    // Removes the copy, or sets it aside, once what came before is done.
    void remove(const QString& key);
    void setAside(const QString& key);
    // Returns once every job handed over has run.
    void waitIdle();

private:
    enum class Kind
    {
        Write,
        Remove,
        SetAside
    };
    struct Job
    {
        Kind kind = Kind::Write;
        QString key;
        RecoveryInfo info;
        std::shared_ptr<QuestionStore> snapshot;
    };
    void post(Job job);
    std::shared_ptr<QuestionStore> snapshotOf(const QuestionStore& store);
    void run();
    void perform(const Job& job);

    RecoveryStore& m_store;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    QObject* m_context = nullptr;
    DoneHandler m_done;
    // A snapshot the thread is done with, for the next one to update.
    std::shared_ptr<QuestionStore> m_spare;
    bool m_threaded = false;
    Thread m_thread; // last: it goes first, waited for
};

} // namespace qb
