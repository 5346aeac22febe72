#pragma once

// The threads of one load: the one that reads a large file, and how many
// find its lines and decode its questions side by side.

#include "Parallel.h"

#include <QFile>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace qb::load {

// Threads of one load: past four, a fresh process still gains on the
// allocations of its texts.
constexpr int MaxLoadThreads = 6;

// Where decoding stopped: the first field that failed.
struct Stop
{
    int n = 0; // 0: decoded in full
    int field = 0;
};

// The shares a file of `size` bytes is cut into, each on a thread of its own
// that finds the lines of its bytes and decodes their questions: counted by
// bytes, so that a larger file never takes longer for getting fewer. Below
// two, the file is one share.
int shareCount(qint64 size);
// The least bytes a share takes; tests lower it to cut small files into many
// shares. 0 puts the default back.
void setShareBytes(qint64 bytes);

// Reads a large file on a thread of its own, so that the lines of what has
// arrived are found while the rest is still being read; a small one, or one
// when no thread can be had, is read here.
class Reader
{
public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() { join(); }

    // Reads `size` bytes of `file` into `data`, then what the file grew by
    // since, up to one byte past the largest base.
    void start(QFile& file, char* data, qint64 size);
    // Waits until `want` bytes are in or the read has ended; the bytes in.
    qint64 waitFor(qint64 want);
    // Waits for the end of the read. False when it failed (errorNumber()).
    bool finish();
    // The rest is not wanted: the read ends after the piece it is at.
    void cancel() { m_cancelled = true; }
    // Waits for the end of the read, whatever it was.
    void join() { m_thread.join(); }
    qint64 got() const { return m_got; }
    int errorNumber() const { return m_errno; }
    // Bytes past the size the read began with.
    QByteArray& grown() { return m_grown; }
    // The file grew past the largest base.
    bool tooLarge() const { return m_tooLarge; }

private:
    void readAll();
    void publish(qint64 have, bool done);

    QFile* m_file = nullptr;
    char* m_data = nullptr;
    qint64 m_size = 0;
    std::atomic<qint64> m_have{0};
    std::atomic<bool> m_done{true};
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    Thread m_thread;
    qint64 m_got = 0;
    bool m_failed = false;
    bool m_tooLarge = false;
    int m_errno = 0;
    QByteArray m_grown;
    std::exception_ptr m_error;
};

} // namespace qb::load
