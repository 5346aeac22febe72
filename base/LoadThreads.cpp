#include "LoadThreads.h"

#include "BaseFile.h"
#include "Memory.h"

#include <algorithm>
#include <cerrno>

namespace qb::load {

void Decoders::start(qint64 fileSize)
{
    // A thread pays off from a few thousand questions, a megabyte or so, on.
    constexpr qint64 BytesPerThread = 1 << 20;
    const int wanted = workerCount(MaxLoadThreads, fileSize, BytesPerThread);
    if (wanted < 2)
        return;
    // What each thread's texts will take: about its share of the file.
    m_shareBytes = size_t(fileSize / wanted) * 5 / 4;
    m_threads.reserve(size_t(wanted));
    for (int t = 0; t < wanted; ++t) {
        // Fewer threads, or none: this one decodes what no thread takes.
        if (!m_threads.emplace_back().start([this, t] { work(t); })) {
            m_threads.pop_back();
            break;
        }
    }
}

void Decoders::work(int t)
{
    // While the file is read and its lines found: its texts then find their
    // pages mapped instead of faulting each in, side by side with the others.
    growThreadHeap(m_shareBytes);
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return m_go; });
    lock.unlock();
    if (t >= m_slices)
        return;
    try {
        m_stops[size_t(t)] = (*m_decode)(from(t), to(t));
    } catch (...) {
        m_errors[size_t(t)] = std::current_exception();
    }
}

void Decoders::release(int records, int slices, const Slice* decode)
{
    {
        const std::lock_guard lock(m_mutex);
        m_records = records;
        m_slices = slices;
        m_sliceSize = slices > 0 ? (records + slices - 1) / slices : 0;
        m_decode = decode;
        m_go = true;
    }
    m_released.notify_all();
}

void Decoders::finish()
{
    if (!m_go)
        release(0, 0, nullptr);
    for (Thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

Stop Decoders::run(int records, const Slice& decode)
{
    // The threads were counted by the file's bytes: each takes a share, however
    // few the questions those bytes hold.
    const int threads = int(m_threads.size());
    if (threads == 0) {
        finish();
        return decode(1, records + 1);
    }
    release(records, std::clamp(records, 1, threads), &decode);
    finish();
    for (const std::exception_ptr& error : m_errors) {
        if (error)
            std::rethrow_exception(error);
    }
    const auto failed =
        std::find_if(m_stops.begin(), m_stops.end(), [](Stop s) { return s.n != 0; });
    return failed == m_stops.end() ? Stop{} : *failed;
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
        const std::lock_guard lock(m_mutex);
        m_have.store(have, std::memory_order_release);
        m_done.store(done, std::memory_order_release);
    }
    m_arrived.notify_all();
}

qint64 Reader::waitFor(qint64 want)
{
    const qint64 have = m_have.load(std::memory_order_acquire);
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
