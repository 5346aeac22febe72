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
    m_threaded = m_thread.start([this] { run(); });
}

RecoveryWriter::~RecoveryWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void RecoveryWriter::setDoneHandler(QObject* context, DoneHandler handler)
{
    const std::lock_guard lock(m_mutex);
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
    if (!m_threaded) {
        perform(job);
        if (job.snapshot) {
            const std::lock_guard lock(m_mutex);
            m_spare = std::move(job.snapshot);
        }
        return;
    }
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
    }
    m_wake.notify_all();
}

void RecoveryWriter::waitIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void RecoveryWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty()) {
            if (m_stop)
                return;
            continue;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        perform(job);
        lock.lock();
        if (job.snapshot)
            m_spare = std::move(job.snapshot);
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}

void RecoveryWriter::perform(const Job& job)
{
    switch (job.kind) {
    case Kind::Remove:
        m_store.remove(job.key);
        return;
    case Kind::SetAside:
        m_store.setAside(job.key);
        return;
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
    std::optional<Failure> failure;
    try {
        failure = file.buildFile(bytes);
        if (!failure)
            failure = m_store.write(job.key, job.info, bytes);
    } catch (const std::bad_alloc&) {
        failure = Failure::outOfMemory();
    }
    const std::lock_guard lock(m_mutex);
    if (m_context && m_done) {
        QMetaObject::invokeMethod(
            m_context, [done = m_done, key = job.key, failure] { done(key, failure); },
            Qt::QueuedConnection);
    }
}

} // namespace qb
