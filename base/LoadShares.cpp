#include "LoadShares.h"

#include "LoadLines.h"
#include "LoadThreads.h"
#include "Memory.h"
#include "Parallel.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace qb::load {

namespace {

// Bytes a share reads at once: many lines, and few calls.
constexpr qint64 Piece = qint64(1) << 18;
// A piece and what is left over of a line from the one before.
constexpr qint64 BufferBytes = Piece + MaxTextLength + 2;
// Where a line ends is first looked for this near.
constexpr qint64 NearWindow = 4096;

// Up to `len` bytes at `offset`, fewer only at the file's end; -1 when the
// read failed.
qint64 readAt(int fd, char* data, qint64 len, qint64 offset)
{
#ifdef Q_OS_UNIX
    qint64 got = 0;
    while (got < len) {
        const ssize_t n = ::pread(fd, data + got, size_t(len - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
#else
    Q_UNUSED(fd);
    Q_UNUSED(data);
    Q_UNUSED(len);
    Q_UNUSED(offset);
    return -1;
#endif
}

struct Share
{
    qint64 begin = 0; // its first line's start
    qint64 end = 0;   // past its last line
    int count = -1;   // its question markers; -1 when its read failed
    int offset = 0;   // the number before its first question
    // Its lines found and its questions decoded as those of a whole base.
    bool found = false;
    Section endsIn = Section::None;
    std::vector<QByteArray> information;
};

// The fields of the question a line is at: spans of the buffer, or gathered
// when a skipped byte splits one.
class OpenQuestion
{
public:
    void append(int f, const char* run, qsizetype len)
    {
        if (!m_gathered[f] && m_len[f] == 0) {
            m_data[f] = run;
            m_len[f] = len;
            return;
        }
        if (!m_gathered[f]) {
            m_bytes[f] = QByteArray(m_data[f], m_len[f]);
            m_gathered[f] = true;
        }
        m_bytes[f].append(run, len);
        m_data[f] = m_bytes[f].constData();
        m_len[f] = m_bytes[f].size();
    }
    bool decodeInto(QuestionStore& store, int n, const TextCodec& codec)
    {
        for (int f = 0; f < FieldsPerQuest; ++f) {
            if (!codec.decodeQuietly(store.field(n, f), m_data[f], m_len[f], partsOfField(f)))
                return false;
            m_data[f] = nullptr;
            m_len[f] = 0;
            m_gathered[f] = false;
        }
        return true;
    }

private:
    std::array<const char*, FieldsPerQuest> m_data{};
    std::array<qsizetype, FieldsPerQuest> m_len{};
    std::array<bool, FieldsPerQuest> m_gathered{};
    std::array<QByteArray, FieldsPerQuest> m_bytes;
};

class Shares
{
public:
    Shares(QFile& file, qint64 size, QuestionStore& store, const TextCodec& codec)
        : m_fd(file.handle()), m_size(size), m_store(store), m_codec(codec)
    {
    }

    SharedLoad run();

private:
    bool cut(int count);
    qint64 lineAfter(qint64 from) const;
    void work(int t);
    int countQuestions(const Share& share, char* buffer) const;
    bool place(int t);
    bool findLines(Share& share, char* buffer) const;
    bool questionsLine(const Share& share, const char* b, const char* e, const char* readable,
                       int& questions) const;

    const int m_fd;
    const qint64 m_size;
    QuestionStore& m_store;
    const TextCodec& m_codec;
    std::vector<Share> m_shares;
    std::mutex m_mutex;
    std::condition_variable m_placed;
    int m_placedShares = 0;
    bool m_inOrder = true;
};

SharedLoad Shares::run()
{
    SharedLoad result;
    const int count = shareCount(m_size);
    if (m_fd < 0 || count < 2 || !cut(count))
        return result;
    runTasks(count, [this](int t) { work(t); });
    // Each share took its lines to be in the questions section, as they are
    // in a whole base; the first starts outside every section.
    Section section = Section::None;
    for (size_t t = 0; t < m_shares.size(); ++t) {
        const Share& share = m_shares[t];
        if (!share.found)
            return result;
        if (share.begin == share.end)
            continue;
        if (t > 0 && section != Section::Questions)
            return result;
        section = share.endsIn;
    }
    // A file grown since its size was taken is loaded as one, which reads
    // what it grew by.
    char more = 0;
    if (readAt(m_fd, &more, 1, m_size) != 0)
        return result;
    for (Share& share : m_shares) {
        result.records += share.count;
        for (QByteArray& line : share.information)
            result.information.push_back(std::move(line));
    }
    result.whole = true;
    return result;
}

// Shares of about equal bytes, each from the line after the first line end at
// or past its place on.
bool Shares::cut(int count)
{
    m_shares.resize(size_t(count));
    for (int t = 1; t < count; ++t) {
        const qint64 begin = lineAfter(m_size * t / count);
        if (begin < m_shares[size_t(t) - 1].begin)
            return false;
        m_shares[size_t(t)].begin = begin;
        m_shares[size_t(t) - 1].end = begin;
    }
    m_shares.back().end = m_size;
    return true;
}

// Past the first line end at or after `from` (its LF too for CR LF); the
// file's end when the last line goes on to it; -1 for a read that failed or
// a line too long, which the load as one fails at.
qint64 Shares::lineAfter(qint64 from) const
{
    std::unique_ptr<char[]> window(new char[size_t(MaxTextLength) + 2]);
    for (qint64 wanted : {NearWindow, qint64(MaxTextLength) + 2}) {
        wanted = std::min(wanted, m_size - from);
        const qint64 got = readAt(m_fd, window.get(), wanted, from);
        if (got != wanted)
            return -1;
        const Line line = lineAt(window.get(), window.get() + got);
        if (line.cr) {
            // The LF may be past a near window's end.
            if (line.cr + 1 < window.get() + got || from + got == m_size)
                return from + (line.next - window.get());
        } else if (from + got == m_size) {
            return m_size;
        }
    }
    return -1;
}

void Shares::work(int t)
{
    Share& share = m_shares[size_t(t)];
    std::unique_ptr<char[]> buffer;
    std::exception_ptr error;
    try {
        buffer.reset(new char[size_t(BufferBytes)]);
        share.count = countQuestions(share, buffer.get());
    } catch (...) {
        error = std::current_exception();
        share.count = -1;
    }
    // Whatever came of it: the shares after this one wait for it.
    const bool inOrder = place(t);
    if (error)
        std::rethrow_exception(error);
    if (!inOrder)
        return;
    // The texts find their pages mapped in one call instead of faulting each in.
    growThreadHeap(size_t(share.end - share.begin) + size_t(share.count) * FieldsPerQuest * 32);
    share.found = findLines(share, buffer.get());
}

// The question markers of a share: in a whole base, each starts a question.
int Shares::countQuestions(const Share& share, char* buffer) const
{
    qint64 count = 0;
    for (qint64 at = share.begin; at < share.end;) {
        const qint64 want = std::min(BufferBytes, share.end - at);
        if (readAt(m_fd, buffer, want, at) != want)
            return -1;
        for (const char* p = buffer;
             (p = static_cast<const char*>(std::memchr(p, Marker1, size_t(buffer + want - p))));
             ++p)
            ++count;
        at += want;
    }
    return int(std::min<qint64>(count, MaxQuest + 1));
}

// Waits for the share before to be placed, then places this one: where its
// numbers start, and whether it and every share before it may go on.
bool Shares::place(int t)
{
    Share& share = m_shares[size_t(t)];
    std::unique_lock lock(m_mutex);
    m_placed.wait(lock, [&] { return m_placedShares == t; });
    if (t > 0) {
        const Share& before = m_shares[size_t(t) - 1];
        share.offset = before.offset + std::max(before.count, 0);
    }
    m_inOrder = m_inOrder && share.count >= 0 && share.offset + share.count <= MaxQuest;
    const bool inOrder = m_inOrder;
    ++m_placedShares;
    lock.unlock();
    m_placed.notify_all();
    return inOrder;
}

// The share's lines, read a piece at a time into `buffer`, sorted into the
// sections, and its questions decoded as each ends.
bool Shares::findLines(Share& share, char* buffer) const
{
    Section section = share.begin == 0 ? Section::None : Section::Questions;
    int questions = 0;
    qsizetype kept = 0; // what is left of a line at the buffer's start
    for (qint64 at = share.begin;;) {
        const qint64 want = std::min(Piece, share.end - at);
        if (want > 0 && readAt(m_fd, buffer + kept, want, at) != want)
            return false;
        at += want;
        const bool last = at == share.end;
        const char* const filled = buffer + kept + want;
        const char* p = buffer;
        while (p < filled) {
            const Line line = lineAt(p, filled);
            // A line's end, and after a CR at the end of what is in an LF,
            // may still be to come.
            if (!last && (!line.cr || line.cr + 1 == filled))
                break;
            if (line.end - p > MaxTextLength)
                return false;
            const char* b = p;
            p = line.next;
            if (sectionLine(b, line.end, section))
                continue;
            if (section == Section::Questions) {
                if (!questionsLine(share, b, line.end, filled, questions))
                    return false;
            } else if (section == Section::Information) {
                share.information.emplace_back(b, line.end - b);
            }
        }
        if (last)
            break;
        kept = filled - p;
        if (kept > MaxTextLength + 1)
            return false;
        std::memmove(buffer, p, size_t(kept));
    }
    share.endsIn = section;
    return questions == share.count;
}

// A questions line whose every question starts on it: each is decoded into
// its number as soon as it ends.
bool Shares::questionsLine(const Share& share, const char* b, const char* e, const char* readable,
                           int& questions) const
{
    OpenQuestion open;
    bool opened = false;
    const bool read = walkQuestionsLine(
        b, e, readable,
        [&](int field) {
            // The answers of a question on a line before, or of none.
            if (field > 0)
                return opened;
            if (opened && !open.decodeInto(m_store, share.offset + questions, m_codec))
                return false;
            opened = true;
            return ++questions <= share.count;
        },
        [&](int field, const char* run, qsizetype len) {
            open.append(field, run, len);
            return true;
        });
    return read && (!opened || open.decodeInto(m_store, share.offset + questions, m_codec));
}

} // namespace

bool loadsInShares(qint64 size)
{
#ifdef Q_OS_UNIX
    return shareCount(size) >= 2;
#else
    Q_UNUSED(size);
    return false;
#endif
}

SharedLoad loadInShares(QFile& file, qint64 size, QuestionStore& store, const TextCodec& codec)
{
    return Shares(file, size, store, codec).run();
}

} // namespace qb::load
