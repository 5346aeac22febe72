#pragma once

#include "Parallel.h"
#include "RecoveryStore.h"

#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qb {

class QuestionStore;

// Writes recovery copies in the background, so typing never waits for a base
// to be encoded and synced. Jobs run in order; a copy that is still waiting is
// replaced by a newer one of the same base, and a removal drops it. Where the
// system refuses the thread, each job runs when it is handed over. Used from
// the thread it was made on.
class RecoveryWriter
{
public:
    // Told through the event loop once a copy was written (no failure) or
    // could not be, as long as `context` lives.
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
    struct Told
    {
        QString key;
        std::optional<Failure> failure;
    };
    void post(Job job);
    std::shared_ptr<QuestionStore> snapshotOf(const QuestionStore& store);
    void drain();
    std::optional<Failure> perform(const Job& job);
    void finish();
    void tellDone();

    RecoveryStore& m_store;
    QPointer<QObject> m_context;
    DoneHandler m_done;
    bool m_tellPosted = false;

    // Shared with the work, under m_mutex.
    std::mutex m_mutex;
    std::deque<Job> m_jobs;
    // A work was started and has not yet found the queue empty.
    bool m_draining = false;
    std::vector<Told> m_told;
    // A snapshot the work is done with, for the next one to update.
    std::shared_ptr<QuestionStore> m_spare;

    BackgroundJob m_job; // last: it goes first, waited for
};

} // namespace qb
