/*
 * Reads a file into the caller's buffer, from 1 MiB on by a thread of its own, while other threads
 * follow how much has arrived, and works out how many shares a file is cut into. start() runs
 * readAll() there or in place, publish() tells each step, and waitFor() sleeps until enough is in.
 * The count and the end flag are shared atomics; the results are plain members, to be read once
 * finish() or join() has returned.
 */
#include "LoadThreads.h"

#include "BaseFile.h"

#include <algorithm>
#include <cerrno>

namespace qb::load {

namespace {

// A thread pays off from a few thousand questions, a megabyte or so, on.
constexpr qint64 DefaultShareBytes = 1 << 20;
std::atomic<qint64> shareBytes{DefaultShareBytes};

} // namespace

// At the default share 3.5 MiB gives 3 shares, or fewer where the system has fewer cores; half a
// MiB gives 0, raised to 1.
int shareCount(qint64 size)
{
    return workerCount(MaxLoadThreads, size, shareBytes.load(std::memory_order_relaxed));
}

void setShareBytes(qint64 bytes)
{
    shareBytes.store(bytes > 0 ? bytes : DefaultShareBytes, std::memory_order_relaxed);
}

void Reader::start(QFile& file, char* data, qint64 size)
{
    m_file = &file;
    m_data = data;
    m_size = size;
    m_done = false;
    // A small file is read sooner than a thread starts.
    constexpr qint64 WorthAThread = 1 << 20;
    if (size >= WorthAThread && m_thread.start([this] { readAll(); }))
        return;
    readAll();
}

void Reader::readAll()
{
    // Pieces large enough that the lines have work while the next one comes.
    constexpr qint64 Piece = 1 << 20;
    qint64 have = 0;
    try {
        while (have < m_size && !m_cancelled.load(std::memory_order_relaxed)) {
            const qint64 n = m_file->read(m_data + have, std::min(Piece, m_size - have));
            if (n < 0) {
                m_failed = true;
                m_errno = errno;
                break;
            }
            // The file is shorter than expected: no failure here, but got() stays below the size
            // asked for.
            if (n == 0)
                break;
            have += n;
            publish(have, false);
        }
        // Grown since: past the largest base it is refused before a byte more
        // is read.
        if (!m_failed && have == m_size && m_file->size() > MaxBaseFileSize)
            m_tooLarge = true;
        char more[1 << 14];
        for (qint64 n = 1; !m_failed && !m_tooLarge && have == m_size && n > 0;) {
            n = m_file->read(more, sizeof more);
            if (n < 0) {
                m_failed = true;
                m_errno = errno;
            } else {
                m_grown.append(more, qsizetype(n));
            }
            if (m_size + m_grown.size() > MaxBaseFileSize)
                break;
        }
    } catch (...) {
        m_error = std::current_exception();
    }
    m_got = have;
    publish(have, true);
}

void Reader::publish(qint64 have, bool done)
{
    {
        // waitFor() tests both under this mutex: a store outside it could fall between the test
        // and the sleep, and the wake would be missed.
        const std::lock_guard lock(m_mutex);
        m_have.store(have, std::memory_order_release);
        m_done.store(done, std::memory_order_release);
    }
    m_arrived.notify_all();
}

qint64 Reader::waitFor(qint64 want)
{
    const qint64 have = m_have.load(std::memory_order_acquire);
    // The count is loaded again, as it may have gone up between the first load and the end flag.
    if (have >= want || m_done.load(std::memory_order_acquire))
        return m_have.load(std::memory_order_acquire);
    std::unique_lock lock(m_mutex);
    m_arrived.wait(lock, [&] {
        return m_have.load(std::memory_order_relaxed) >= want ||
               m_done.load(std::memory_order_relaxed);
    });
    return m_have.load(std::memory_order_relaxed);
}

bool Reader::finish()
{
    join();
    if (m_error) {
        std::exception_ptr error = m_error;
        m_error = nullptr;
        std::rethrow_exception(error);
    }
    return !m_failed;
}

} // namespace qb::load
