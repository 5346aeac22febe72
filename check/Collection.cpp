/*
 * Keeps the question bases of one folder loaded in memory and up to date while files there change.
 * A folder or file notice starts a timer, rescan() compares sizes and times with m_known, and
 * queueRead() hands changed paths to reading threads through m_jobs. Results come back in m_done,
 * and drain(), queued to the object's own thread, puts them into m_bases. m_mutex guards m_jobs,
 * m_done, m_trash and m_stop, while m_bases, m_known, m_pending and m_epoch are left to the
 * object's own thread and need no lock. Epochs and tickets tell a current result from an outdated
 * one.
 */
#include "Collection.h"

#include "FoldedQuestions.h"

#include "base/BaseFile.h"
#include "base/FileName.h"
#include "base/RecordingSink.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qb::check {

namespace {

// A reading thread's own loader and store, kept from file to file.
struct Reader
{
    QuestionStore store;
    BaseFields fields;
    RecordingSink sink;
    TextCodec codec{sink};
    // Declared last because it is built on references to the four members above, which must exist
    // before it and outlive it.
    BaseFile file{store, fields, codec, sink};
};

thread_local std::unique_ptr<Reader> t_reader;

// Reading threads at most: past four the disk, not the decoding, is what waits.
constexpr int MaxReaders = 4;

// Case is ignored first and breaks ties afterwards, so "A.qb1" and "a.qb1" still have a fixed
// order, "A.qb1" first. Without the second comparison they would count as equal and their order
// would depend on which was read first.
bool byName(const Collection::BasePtr& a, const Collection::BasePtr& b)
{
    const int c = a->name.compare(b->name, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a->name < b->name;
}

} // namespace

std::shared_ptr<CollectionBase> CollectionBase::read(const QString& path, bool examine)
{
    auto base = std::make_shared<CollectionBase>();
    base->path = path;
    // Its time is the window's to look at: a local time made here would race
    // the C library's time zone state with the window's.
    base->name = QFileInfo(path).fileName();
    if (!t_reader)
        t_reader = std::make_unique<Reader>();
    Reader& r = *t_reader;
    // The sink outlives the file, so a failure left from the one before would be reported for this
    // one.
    r.sink.clear();
    r.fields.BaseName = path;
    r.fields.BaseNF = base->name;
    const LoadResult result = r.file.LoadBase();
    // A failure the loader reported wins over the general message, and just the first one is kept.
    // A file read in part gets a failure text too, but goes on below with the questions it did
    // give.
    if (!r.sink.isEmpty())
        base->failure = r.sink.failures.first().text();
    else if (result.end != LoadEnd::Whole)
        base->failure = u"файл прочитан не полностью"_s;
    if (result.end == LoadEnd::Not) {
        base->unreadable = true;
        // Marked as examined so that setExamining() doesn't queue a file again that has nothing to
        // examine.
        base->isExamined = examine; // nothing in it to check
        return base;
    }
    QuestionStore& store = r.store;
    // This must come before the loop below, which moves the texts out of the store and would leave
    // nothing to examine.
    if (examine) {
        // Examined while its texts are in this core's cache, as qbtool check does.
        base->examined = BaseChecker::examine(store);
        base->isExamined = true;
    }
    // The count comes from loading the file, so it is clamped before it sizes memory. It is a hint
    // for the reservation; the loop decides what is really held.
    base->questions.reserve(std::size_t(std::clamp(result.flagged, 0, MaxQuest)));
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        Question& q = base->questions.emplace_back();
        q.number = n;
        // The store is read anew for the next file: its texts are taken, not copied.
        for (int f = 0; f < 5; ++f)
            q.raw[std::size_t(f)] = std::move(store.field(n, f));
        // Folding needs the raw texts in place, and the index below needs the folded question.
        // Empty questions stay out of the index, so two blanks don't count as repeats; the numbers
        // under one text come out ascending.
        q.fold();
        if (!q.question.isEmpty())
            base->byQuestion[q.question].append(n);
    }
    return base;
}

const CollectionBase::Question* CollectionBase::question(int number) const
{
    // The binary search relies on read() adding questions by rising number. Numbers may have gaps:
    // with 1, 2 and 5 held, asking for 3 lands on 5, which doesn't match, and gives null.
    const auto it = std::lower_bound(questions.begin(), questions.end(), number,
                                     [](const Question& q, int n) { return q.number < n; });
    return it != questions.end() && it->number == number ? &*it : nullptr;
}

Collection::Collection(QObject* parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_rescanTimer(new QTimer(this))
{
    // A program writing a file tells of it many times: one look for a burst.
    m_rescanTimer->setSingleShot(true);
    m_rescanTimer->setInterval(100);
    connect(m_rescanTimer, &QTimer::timeout, this, &Collection::rescan);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &Collection::scheduleRescan);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &Collection::scheduleRescan);
}

Collection::~Collection()
{
    {
        // Setting m_stop under the lock keeps a thread from missing it between testing its
        // condition and going to sleep. A thread in the middle of a file finishes it, sees m_stop
        // and returns without handing the result over.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_threads.clear(); // each waited for
}

QStringList Collection::filePatterns()
{
    QStringList patterns;
    for (int i = 0; i <= 6; ++i)
        patterns << u"*.qb"_s + QString::number(i);
    return patterns;
}

void Collection::follow(const QString& folder, const QString& openPath)
{
    const QString clean = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    // With the folder unchanged, just the open base may differ. It leaves the collection, since
    // rescan() skips it, and the one open before is found as a new file.
    if (clean == m_folder) {
        if (!samePath(openPath, m_openPath)) {
            m_openPath = openPath;
            drop(openPath);
            rescan(); // the base open before is one of the folder's now
        }
        return;
    }
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.clear();
        for (BasePtr& base : m_bases)
            m_trash.push_back(std::move(base));
    }
    m_wake.notify_one();
    m_bases.clear();
    m_known.clear();
    // The count can go to zero while threads are still reading, because the new epoch goes with
    // it: drain() skips results of an older epoch before it lowers m_pending. With two reads
    // running here, their late results would otherwise take the count to -2.
    m_pending = 0;
    ++m_epoch;
    m_folder = clean;
    m_openPath = openPath;
    if (!m_folder.isEmpty())
        m_watcher->addPath(m_folder);
    tellChanged();
    rescan();
}

void Collection::tellChanged()
{
    ++m_generation;
    emit changed();
}

void Collection::setExamining(bool on)
{
    if (on == m_examining)
        return;
    m_examining = on;
    if (!on)
        return;
    // Examining works on the loader's store, which a base doesn't keep, so the file has to be read
    // again. Turning examining off leaves the findings already made in place.
    for (const BasePtr& base : m_bases) {
        if (!base->isExamined)
            queueRead(base->path);
    }
}

void Collection::scheduleRescan()
{
    // Starting a running timer begins its 100 ms anew: notices at 0, 60 and 120 ms give one rescan
    // at about 220 ms.
    m_rescanTimer->start();
}

void Collection::rescan()
{
    if (m_folder.isEmpty())
        return;
    QSet<QString> seen;
    QStringList fresh;
    const QDir dir(m_folder);
    for (const QString& name : folderFiles(m_folder, filePatterns())) {
        const QString path = dir.filePath(name);
        const QFileInfo entry(path);
        // Being skipped also keeps the open base out of `seen`, so if it was known before, it is
        // dropped below as gone.
        if (samePath(path, m_openPath))
            continue;
        seen.insert(path);
        const auto it = m_known.constFind(path);
        if (it == m_known.cend())
            fresh << path;
        if (it == m_known.cend() || it->size != entry.size() ||
            it->modified != entry.lastModified()) {
            // The new entry is stored before queueRead(), which writes the ticket into it. The
            // insertion may move the hash's contents, so `it` must not be used after this.
            m_known[path] = {entry.size(), entry.lastModified()};
            queueRead(path);
        }
    }
    // Collected first and dropped afterwards, because drop() removes from m_known, which this loop
    // is walking.
    QStringList gone;
    for (auto it = m_known.cbegin(); it != m_known.cend(); ++it) {
        if (!seen.contains(it.key()))
            gone << it.key();
    }
    for (const QString& path : std::as_const(gone))
        drop(path);
    watchFiles(fresh);
    if (!gone.isEmpty())
        tellChanged();
}

void Collection::watchFiles(const QStringList& paths)
{
    // A change written into a file in place is told for the file, not the folder.
    if (!paths.isEmpty())
        m_watcher->addPaths(paths);
}

void Collection::queueRead(const QString& path)
{
    // Threads start with the first file to read. If one fails to start, those already running
    // carry on; with none at all, m_noThreads stays set and reading is done here.
    if (m_threads.empty() && !m_noThreads) {
        // A core stays free for the window.
        const int count = std::max(1, workerCount(MaxReaders + 1) - 1);
        for (int i = 0; i < count; ++i) {
            Thread thread;
            if (!thread.start([this] { work(); }))
                break;
            m_threads.push_back(std::move(thread));
        }
        m_noThreads = m_threads.empty();
    }
    if (m_noThreads) {
        // Slower, and the window waits meanwhile, but every base is still read.
        m_known[path].ticket = ++m_tickets;
        ++m_pending;
        {
            const std::lock_guard lock(m_mutex);
            m_done.emplace_back(Job{path, m_epoch, m_tickets, m_examining},
                                CollectionBase::read(path, m_examining));
        }
        // Even a result read on this thread goes through a queued drain(), so m_bases doesn't
        // change under a caller such as setExamining() that is looping over it.
        QMetaObject::invokeMethod(this, &Collection::drain, Qt::QueuedConnection);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        // Finds waiting jobs only, as a running one has left the queue. Joining a waiting job
        // leaves m_pending alone, since that job is already counted. For a running one a second
        // job is added: if ticket 7 is being read and 8 is queued, drain() discards the result of
        // 7.
        const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                     [&](const Job& job) { return job.path == path; });
        if (it != m_jobs.end()) {
            // Still waiting: it reads the file as it is then.
            it->examine = it->examine || m_examining;
            m_known[path].ticket = it->ticket;
            return;
        }
        m_jobs.push_back({path, m_epoch, ++m_tickets, m_examining});
        m_known[path].ticket = m_tickets;
    }
    ++m_pending;
    m_wake.notify_one();
}

void Collection::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty() || !m_trash.empty(); });
            if (m_stop)
                return;
            // Trash goes before jobs, so memory is given back before another base is read. The
            // lock is released before the bases are destroyed, or the window would wait for it
            // meanwhile.
            if (!m_trash.empty()) {
                std::vector<BasePtr> trash = std::move(m_trash);
                m_trash.clear();
                lock.unlock();
                trash.clear();
                continue;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        BasePtr base;
        // Running out of memory on one file becomes an unreadable base, so the thread goes on with
        // the next job and drain() still gets the result that lowers m_pending.
        try {
            base = CollectionBase::read(job.path, job.examine);
        } catch (const std::bad_alloc&) {
            auto failed = std::make_shared<CollectionBase>();
            failed->path = job.path;
            failed->name = QFileInfo(job.path).fileName();
            failed->unreadable = true;
            failed->failure = Failure::outOfMemory().text();
            base = std::move(failed);
        }
        bool first = false;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            // One queued drain() serves a whole batch: it empties m_done under the same lock, so
            // the next result added after it finds the list empty and queues another.
            first = m_done.empty();
            m_done.emplace_back(std::move(job), std::move(base));
        }
        if (first)
            QMetaObject::invokeMethod(this, &Collection::drain, Qt::QueuedConnection);
    }
}

void Collection::drain()
{
    std::vector<std::pair<Job, BasePtr>> done;
    {
        const std::lock_guard lock(m_mutex);
        done.swap(m_done);
    }
    bool any = false;
    for (auto& [job, base] : done) {
        if (job.epoch != m_epoch)
            continue; // of a folder followed before: its count was dropped with it
        // Lowered for outdated results too, as each was counted when queued; otherwise
        // becameSettled would not come.
        --m_pending;
        any = true;
        // A read overtaken by a later one of the same file, or of a file gone since.
        const auto known = m_known.constFind(job.path);
        if (known == m_known.cend() || known->ticket != job.ticket)
            continue;
        take(std::move(base));
    }
    {
        // Freed on a reading thread: 30000 questions take a while to free.
        const std::lock_guard lock(m_mutex);
        for (auto& entry : done) {
            // Entries that take() used are null by now; what remains are the outdated results.
            if (entry.second)
                m_trash.push_back(std::move(entry.second));
        }
    }
    m_wake.notify_one();
    if (any)
        tellChanged();
    if (any && m_pending == 0)
        emit becameSettled();
}

// Call without holding m_mutex, which is locked here. A base with a known path replaces the old
// one in its place, as the same path means the same name; a new one is inserted where byName keeps
// the list sorted.
void Collection::take(BasePtr base)
{
    const auto it = std::find_if(m_bases.begin(), m_bases.end(),
                                 [&](const BasePtr& b) { return b->path == base->path; });
    if (it != m_bases.end()) {
        const std::lock_guard lock(m_mutex);
        m_trash.push_back(std::exchange(*it, std::move(base)));
        return;
    }
    m_bases.insert(std::upper_bound(m_bases.begin(), m_bases.end(), base, byName), std::move(base));
}

// Removing the path from m_known also makes drain() discard a read of it that is still under way.
// Announcing the change is left to the caller.
void Collection::drop(const QString& path)
{
    m_known.remove(path);
    const auto it = std::find_if(m_bases.begin(), m_bases.end(),
                                 [&](const BasePtr& b) { return samePath(b->path, path); });
    if (it == m_bases.end())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_trash.push_back(std::move(*it));
    }
    m_bases.erase(it);
    m_wake.notify_one();
}

// `folded` must already be in the form the questions were folded to, as it is looked up as it
// stands. The pointers are not owning: they hold while the collection keeps those bases, so don't
// store them past a change.
std::vector<std::pair<const CollectionBase*, QList<int>>>
Collection::repeatsOf(const QString& folded) const
{
    std::vector<std::pair<const CollectionBase*, QList<int>>> found;
    if (folded.isEmpty())
        return found;
    for (const BasePtr& base : m_bases) {
        const auto it = base->byQuestion.constFind(folded);
        if (it != base->byQuestion.cend())
            found.emplace_back(base.get(), *it);
    }
    return found;
}

QStringList Collection::unreadable() const
{
    QStringList names;
    for (const BasePtr& base : m_bases) {
        // Bases read in part are not listed, though they carry a failure text.
        if (base->unreadable)
            names << base->name;
    }
    return names;
}

// Gives null for the open base, which is not held here, and for a file whose first read hasn't
// arrived yet.
const CollectionBase* Collection::base(const QString& path) const
{
    for (const BasePtr& base : m_bases) {
        if (samePath(base->path, path))
            return base.get();
    }
    return nullptr;
}

} // namespace qb::check
