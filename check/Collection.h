#pragma once

#include "base/Parallel.h"
#include "check/BaseCheck.h"
#include "check/FoldedQuestions.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace qb::check {

// One base file of the folder as it was last read: its questions with their
// folded forms and its repeat keys. Made on a reading thread, then only read.
struct CollectionBase
{
    struct Question : FoldedQuestion
    {
        int number = 0;
    };
    QString path;
    QString name; // the file name, as the windows show it
    // Why the file could not be read whole; its questions are those read before.
    QString failure;
    bool unreadable = false;         // nothing of it could be read
    std::vector<Question> questions; // ascending numbers
    QHash<QString, QList<int>> byQuestion;
    // What the checks say of it on its own, to be numbered among other bases
    // (BaseChecker::take of a copy), when it was read to be examined.
    bool isExamined = false;
    BaseResult examined;

    // Reads `path` through the editor's loader and folds what it holds; with
    // `examine` also runs the checks of the base on its own.
    static std::shared_ptr<CollectionBase> read(const QString& path, bool examine = false);
    const Question* question(int number) const;
};

// The other bases of a folder, read on threads of their own and kept current:
// a file saved, added, removed or changed by another program is read again,
// one file at a time. The open base is left out: the windows take it from the
// store, as it is in memory.
class Collection : public QObject
{
    Q_OBJECT
public:
    using BasePtr = std::shared_ptr<const CollectionBase>;

    explicit Collection(QObject* parent = nullptr);
    ~Collection() override;

    // Follows `folder` (empty: none), leaving `openPath` (the open base) out.
    void follow(const QString& folder, const QString& openPath);
    const QString& folder() const { return m_folder; }
    // Looks at the folder again; files whose size or time moved are read again.
    void rescan();
    // Every file found has been read.
    bool settled() const { return m_pending == 0; }
    // The checks of each base are run as it is read (a check of the folder is
    // open); turned on, the bases read without them are read again.
    void setExamining(bool on);
    bool examining() const { return m_examining; }
    // Goes up with every change of bases().
    quint64 generation() const { return m_generation; }

    // The bases read so far, by file name; unreadable ones included.
    const std::vector<BasePtr>& bases() const { return m_bases; }
    // The bases holding the folded question text `folded`, each with its
    // numbers, in the order of bases().
    std::vector<std::pair<const CollectionBase*, QList<int>>>
    repeatsOf(const QString& folded) const;
    // The files that could not be read at all, by name.
    QStringList unreadable() const;
    const CollectionBase* base(const QString& path) const;

    // The base type patterns, "*.qb0" … "*.qb6".
    static QStringList filePatterns();

signals:
    // Bases were read again, added or dropped.
    void changed();
    // The last file waiting was read.
    void becameSettled();

private:
    struct Known
    {
        qint64 size = -1;
        QDateTime modified;
        quint64 ticket = 0; // of the read that is to stand
    };
    void queueRead(const QString& path);
    void work();
    void drain();
    void take(BasePtr base);
    void drop(const QString& path);
    void scheduleRescan();
    void tellChanged();
    void watchFiles(const QStringList& paths);

    QString m_folder;
    QString m_openPath;
    std::vector<BasePtr> m_bases;
    QHash<QString, Known> m_known; // the files found, as last seen
    int m_pending = 0;             // reads queued and not yet taken
    quint64 m_epoch = 0;           // goes up with every folder followed
    quint64 m_tickets = 0;
    quint64 m_generation = 0;
    bool m_examining = false;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_rescanTimer = nullptr;

    // Shared with the reading threads.
    struct Job
    {
        QString path;
        quint64 epoch = 0;
        quint64 ticket = 0;
        bool examine = false;
    };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<std::pair<Job, BasePtr>> m_done;
    std::vector<BasePtr> m_trash; // freed on a reading thread, not the window's
    bool m_stop = false;
    std::vector<Thread> m_threads;
    bool m_noThreads = false; // the system gave none: reads run on the caller's thread
};

} // namespace qb::check
