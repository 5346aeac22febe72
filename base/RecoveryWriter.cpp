#include "RecoveryWriter.h"

#include "BaseFile.h"
#include "Random.h"
#include "RecordingSink.h"
#include "TextCodec.h"
#include "mdlData.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>

namespace qb {

RecoveryWriter::RecoveryWriter(RecoveryStore& store) : m_store(store)
{
    QObject::connect(&m_job, &BackgroundJob::ended, &m_job, [this] { tellDone(); });
}

RecoveryWriter::~RecoveryWriter()
{
    finish();
}

void RecoveryWriter::setDoneHandler(QObject* context, DoneHandler handler)
{
    m_context = context;
    m_done = std::move(handler);
}

namespace {

void refresh(QString& kept, const QString& now)
{
    // Shared data is the same text: nothing to copy, no count to touch.
    if (!(kept.isSharedWith(now) && kept.size() == now.size()))
        kept = now;
}

} // namespace

std::shared_ptr<QuestionStore> RecoveryWriter::snapshotOf(const QuestionStore& store)
{
    std::shared_ptr<QuestionStore> spare;
    {
        const std::lock_guard lock(m_mutex);
        spare = std::move(m_spare);
    }
    if (!spare)
        return std::make_shared<QuestionStore>(store);
    for (size_t n = 0; n < store.QuestText.size(); ++n) {
        refresh(spare->QuestText[n], store.QuestText[n]);
        for (size_t a = 0; a < 4; ++a)
            refresh(spare->QuestVersions[n][a], store.QuestVersions[n][a]);
    }
    spare->QuestReady = store.QuestReady;
    spare->BaseInformation = store.BaseInformation;
    spare->BaseInformationCopy = store.BaseInformationCopy;
    return spare;
}

void RecoveryWriter::write(const QString& key, const RecoveryInfo& info, const QuestionStore& store)
{
    post(Job{Kind::Write, key, info, snapshotOf(store)});
}

void RecoveryWriter::remove(const QString& key)
{
    post(Job{Kind::Remove, key, {}, nullptr});
}

void RecoveryWriter::setAside(const QString& key)
{
    post(Job{Kind::SetAside, key, {}, nullptr});
}

void RecoveryWriter::post(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        // A waiting copy of the same base is out of date once a newer one or
        // a removal comes; one to be set aside must be written first.
        if (job.kind != Kind::SetAside)
            m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                        [&](const Job& waiting) {
                                            return waiting.kind == Kind::Write &&
                                                   waiting.key == job.key;
                                        }),
                         m_jobs.end());
        m_jobs.push_back(std::move(job));
        // A work still draining the queue takes this job too.
        if (std::exchange(m_draining, true))
            return;
    }
    // The work before, if any, has found the queue empty: start() waits only
    // for its thread to end, never for a copy. Refused a thread, the job runs
    // here.
    m_job.start([this] { drain(); });
}

void RecoveryWriter::drain()
{
    std::unique_lock lock(m_mutex);
    try {
        while (!m_jobs.empty()) {
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            std::optional<Failure> failure = perform(job);
            lock.lock();
            if (job.snapshot)
                m_spare = std::move(job.snapshot);
            if (job.kind == Kind::Write)
                m_told.push_back({job.key, std::move(failure)});
        }
    } catch (...) {
        // The next job handed over starts a work for what is left.
        if (!lock.owns_lock())
            lock.lock();
        m_draining = false;
        throw;
    }
    m_draining = false;
}

void RecoveryWriter::finish()
{
    for (;;) {
        m_job.wait();
        {
            const std::lock_guard lock(m_mutex);
            // Left only by a work that threw: each work takes at least one job.
            if (m_jobs.empty())
                return;
            m_draining = true;
        }
        m_job.start([this] { drain(); });
    }
}

void RecoveryWriter::waitIdle()
{
    finish();
    {
        const std::lock_guard lock(m_mutex);
        if (m_told.empty())
            return;
    }
    // wait() drops the ended() of the work it waited for: tell from the event
    // loop all the same, never from inside this call.
    if (!std::exchange(m_tellPosted, true))
        QMetaObject::invokeMethod(
            &m_job, [this] { tellDone(); }, Qt::QueuedConnection);
}

void RecoveryWriter::tellDone()
{
    m_tellPosted = false;
    std::vector<Told> told;
    {
        const std::lock_guard lock(m_mutex);
        told.swap(m_told);
    }
    for (const Told& one : told) {
        if (!m_context || !m_done)
            return;
        m_done(one.key, one.failure);
    }
}

std::optional<Failure> RecoveryWriter::perform(const Job& job)
{
    switch (job.kind) {
    case Kind::Remove:
        m_store.remove(job.key);
        return std::nullopt;
    case Kind::SetAside:
        m_store.setAside(job.key);
        return std::nullopt;
    case Kind::Write:
        break;
    }
    // The codec draws random numbers: a generator of this thread's own.
    Random random;
    RecordingSink sink;
    TextCodec codec(sink, random);
    BaseFields fields;
    fields.ZeroInfo = job.info.zeroInfo;
    BaseFile file(*job.snapshot, fields, codec, sink);
    QByteArray bytes;
    try {
        if (std::optional<Failure> failure = file.buildFile(bytes))
            return failure;
        return m_store.write(job.key, job.info, bytes);
    } catch (const std::bad_alloc&) {
        return Failure::outOfMemory();
    }
}

} // namespace qb
