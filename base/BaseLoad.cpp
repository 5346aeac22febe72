// The loader: a base file read into the store in the phases the format asks
// for (read, find the lines, information, decode), and what a failure leaves.

#include "BaseFile.h"

#include "LoadThreads.h"
#include "Memory.h"
#include "SafeFile.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace qb {

using load::Reader;
using load::Stop;

namespace {

constexpr char Marker1 = 1;
constexpr int FieldsPerQuest = 5;

const char* const InfoKeys[] = {"AUTHOR", "COMPOSITOR", "DESCRIPTION", "YEAR", "SITE", "VERSION"};

bool equalsUpper(const char* s, qsizetype len, const char* upper)
{
    const qsizetype n = qsizetype(std::strlen(upper));
    if (len != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

enum class Section
{
    None,
    Information,
    Questions
};

// Where one field's still encoded bytes stand in the file. A field written in
// one run (the usual case) is a span of the file; one gathered from several runs
// gets bytes of its own.
struct FieldBytes
{
    // A base file is under 2 GB (MaxBaseFileSize): 32-bit places halve the
    // table a full base needs.
    qint32 start = 0;
    qint32 len = 0;
    qint32 own = -1; // index into the owned buffers
};
static_assert(MaxBaseFileSize < (qint64(1) << 31), "field places are 32-bit");

class QuestionBytes
{
public:
    // A record takes at least nine bytes; reserving once keeps the allocator
    // from tidying its free lists at every growth.
    void start(const char* file, qint64 size)
    {
        m_file = file;
        m_fields.reserve(size_t(std::min<qint64>(MaxQuest, size / 9 + 1)));
        prefaultPages(m_fields.data(), m_fields.capacity() * sizeof(m_fields[0]));
    }
    // For a share of a file: room for questions of a usual length, grown
    // when they are shorter; a table for the shortest would take more memory
    // than the share's texts.
    void startShare(const char* file, qint64 size)
    {
        m_file = file;
        m_fields.reserve(size_t(std::min<qint64>(MaxQuest, size / 256 + 16)));
    }

    void addQuestion() { m_fields.emplace_back(); }
    int questions() const { return int(m_fields.size()); }

    void append(int n, int field, const char* run, qsizetype len)
    {
        FieldBytes& f = m_fields[n - 1][field];
        const qint32 start = qint32(run - m_file);
        if (f.own < 0 && f.len == 0) {
            f.start = start;
            f.len = qint32(len);
        } else if (f.own < 0 && f.start + f.len == start) {
            f.len += qint32(len);
        } else {
            if (f.own < 0) {
                f.own = int(m_owned.size());
                m_owned.emplace_back(m_file + f.start, f.len);
            }
            m_owned[f.own].append(run, len);
        }
    }

    // About what the decoded texts take in the heap: two bytes a character
    // for the two bytes each of questions and answers, and a text's header.
    size_t textBytes() const
    {
        constexpr size_t PerText = 32;
        size_t bytes = 0;
        for (const auto& fields : m_fields) {
            for (const FieldBytes& f : fields)
                bytes += f.len > 0 ? size_t(f.len) + PerText : 0;
        }
        for (const QByteArray& owned : m_owned)
            bytes += size_t(owned.size());
        return bytes;
    }

    QByteArrayView bytes(int n, int field) const
    {
        const FieldBytes& f = m_fields[n - 1][field];
        if (f.own >= 0)
            return m_owned[f.own];
        return QByteArrayView(m_file + f.start, f.len);
    }

private:
    const char* m_file = nullptr;
    std::vector<std::array<FieldBytes, FieldsPerQuest>> m_fields;
    std::vector<QByteArray> m_owned;
};

// The lines of one stretch of the file sorted into the sections: the bytes of
// its questions still encoded, numbered from 1 in the stretch, and where its
// information lines stand, decoded once all lines are found.
struct Lines
{
    QuestionBytes quest;
    Section section = Section::None;
    // The records of the lines read whole, for a load that fails in a line.
    int completeRecords = 0;
    std::vector<std::pair<qint32, qint32>> information;
    // The end of the bytes in that the lines may look at.
    const char* readable = nullptr;
};

// One share of a file on a thread of its own. It takes the lines from the one
// after the first line end at or past `from` on (the file's first line for
// the first share) up to the one that ends at or past the next share's
// `from`. A share after the first takes its lines to be inside the questions
// section, as they are in a base that is whole; the shares before it tell
// whether that was so and where its numbers start.
struct Share
{
    qint64 from = 0;
    Lines lines;
    // Its lines were found as a load from the start of the file finds them,
    // if it began where this share was taken to begin.
    bool found = false;
    // No line of its own: it hands on the section it was given.
    bool empty = false;
    // It and every share before it found their lines as they stand, so its
    // questions are decoded in place.
    bool inOrder = false;
    Section endsIn = Section::None;
    int offset = 0; // the number before its first question
    Stop stop;
};

// The bytes a questions line is split at: the markers 1 to 5 and the skipped
// 10, 13 and 27.
constexpr bool isSpecial(unsigned char b)
{
    return (b >= 1 && b <= 5) || b == 10 || b == 13 || b == 27;
}

#ifdef __SSE2__
// The special bytes of one block of 16 (or, with AVX2, 32) bytes as bits.
struct Sse2
{
    static constexpr qptrdiff Width = 16;
    static unsigned special(const char* p)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes 1 to 5: v - 1 is at most 4 without sign.
        const __m128i low = _mm_sub_epi8(v, _mm_set1_epi8(1));
        const __m128i marker = _mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(4)), low);
        const __m128i skipped = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(10)),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(13)),
                                                          _mm_cmpeq_epi8(v, _mm_set1_epi8(27))));
        return unsigned(_mm_movemask_epi8(_mm_or_si128(marker, skipped)));
    }
};

// Whole blocks from p on, the last one of a line reaching past its end where
// the bytes up to `readable` allow: the first special byte before `end`, end,
// or where fewer than a block's bytes are left to read.
template <class Simd>
[[gnu::always_inline]] inline const char* findSpecialBlocks(const char* p, const char* end,
                                                            const char* readable)
{
    while (p < end && readable - p >= Simd::Width) {
        unsigned mask = Simd::special(p);
        const qptrdiff left = end - p;
        if (left < Simd::Width)
            mask &= (1u << left) - 1;
        if (mask)
            return p + __builtin_ctz(mask);
        if (left <= Simd::Width)
            return end;
        p += Simd::Width;
    }
    return p;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define QB_LOAD_AVX2 1
struct Avx2
{
    static constexpr qptrdiff Width = 32;
    [[gnu::target("avx2")]] static unsigned special(const char* p)
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i low = _mm256_sub_epi8(v, _mm256_set1_epi8(1));
        const __m256i marker = _mm256_cmpeq_epi8(_mm256_min_epu8(low, _mm256_set1_epi8(4)), low);
        const __m256i skipped =
            _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(10)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(13)),
                                            _mm256_cmpeq_epi8(v, _mm256_set1_epi8(27))));
        return unsigned(_mm256_movemask_epi8(_mm256_or_si256(marker, skipped)));
    }
};

[[gnu::target("avx2")]] const char* findSpecialAvx2(const char* p, const char* end,
                                                    const char* readable)
{
    return findSpecialBlocks<Avx2>(p, end, readable);
}

const bool HasAvx2 = __builtin_cpu_supports("avx2");
#endif
#endif

// First special byte in [p, end), or end; the bytes up to `readable` may be
// read. Most of a questions line is encoded text, so whole blocks are tested
// at once.
const char* findSpecial(const char* p, const char* end, const char* readable)
{
#ifdef QB_LOAD_AVX2
    if (HasAvx2)
        p = findSpecialAvx2(p, end, readable);
#endif
#ifdef __SSE2__
    p = findSpecialBlocks<Sse2>(p, end, readable);
#else
    Q_UNUSED(readable);
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 High = 0x8080808080808080ULL;
    auto hasZero = [](quint64 v) { return (v - Ones) & ~v & High; };
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        // Bytes below 6 (zero included: rare, sorted out below), 10, 13 or 27.
        if (((word - Ones * 6) & ~word & High) | hasZero(word ^ (Ones * 10)) |
            hasZero(word ^ (Ones * 13)) | hasZero(word ^ (Ones * 27)))
            break;
        p += 8;
    }
#endif
    while (p < end && !isSpecial(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

int partsOfField(int field)
{
    return field == 0 ? Parts::QuestText : Parts::Answer;
}

// One run of the loader over one file.
class Load
{
public:
    Load(QuestionStore& store, BaseFields& fields, TextCodec& codec, FailureSink& sink,
         BaseHooks* hooks)
        : m_store(store), m_fields(fields), m_codec(codec), m_sink(sink), m_hooks(hooks)
    {
    }

    LoadResult run();

private:
    static constexpr qint64 Unbounded = std::numeric_limits<qint64>::max();

    std::optional<Failure> read();
    std::optional<Failure> endRead();
    bool findShares();
    void findShare(int t);
    bool findShareLines(int t);
    void chain(int t);
    std::optional<Failure> findLines(Lines& lines, const char* from, qint64 stopAt);
    std::optional<Failure> sortLine(Lines& lines, const char* b, const char* e);
    const char* available(const char* data, qint64 want);
    std::optional<Failure> questionsLine(Lines& lines, const char* b, const char* e);
    void information(const Lines& lines);
    void information(const char* b, const char* e);
    Stop decodeRecords(const QuestionBytes& quest, int offset, int from, int to) const;
    Stop decodeAll(int records);
    LoadResult decode(int records, Stop stop);
    void decodeFailure(Stop stop, int records);
    LoadResult readFailure(const Failure& failure);
    LoadResult fail(const Failure& failure);
    QByteArrayView bytes(int n, int field) const;
    void keepEncoded(int n, int fromField);

    QuestionStore& m_store;
    BaseFields& m_fields;
    TextCodec& m_codec;
    FailureSink& m_sink;
    BaseHooks* m_hooks;

    QFile m_file;
    QByteArray m_content;
    Reader m_reader;
    bool m_readEnded = false;
    bool m_regrown = false;
    // The file's lines found from its start, one after another...
    Lines m_lines;
    // ... or share by share, side by side: then the questions are the shares'.
    std::vector<Share> m_shares;
    bool m_shared = false;
    std::mutex m_chainMutex;
    std::condition_variable m_chained;
    int m_chainedShares = 0;
    std::optional<Failure> m_informationFailure;
};

LoadResult Load::run()
{
    m_fields.EditBase = false;
    // The questions held now are overwritten in place further down and only the
    // numbers above the new count are freed: freeing every text up front costs
    // more than reading the file. Every failure path frees all first.
    m_store.clearInformation();
    if (m_hooks)
        m_hooks->DelInfo();
    try {
        if (std::optional<Failure> failure = read())
            return fail(*failure);
        const char* const data = m_content.constData();
        m_shared = findShares();
        std::optional<Failure> lines;
        if (!m_shared) {
            m_lines.quest.start(data, m_content.size());
            lines = findLines(m_lines, data, Unbounded);
            information(m_lines);
            // What follows a line that failed is never looked at: a huge file
            // without line ends fails at once, not after all of it is read.
            if (lines)
                m_reader.cancel();
        }
        if (std::optional<Failure> failure = endRead())
            return fail(*failure);
        if (m_regrown) {
            // The file grew while it was read: its lines once more, all of them.
            m_store.clearInformation();
            m_informationFailure.reset();
            m_shared = false;
            m_shares.clear();
            m_lines = Lines();
            m_lines.quest.start(m_content.constData(), m_content.size());
            lines = findLines(m_lines, m_content.constData(), Unbounded);
            information(m_lines);
        }
        if (lines)
            return readFailure(*lines);
        if (!m_shared) {
            const int records = m_lines.quest.questions();
            return decode(records, records > 0 ? decodeAll(records) : Stop{});
        }
        const Share& last = m_shares.back();
        const auto failed = std::find_if(m_shares.begin(), m_shares.end(),
                                         [](const Share& s) { return s.stop.n != 0; });
        return decode(last.offset + last.lines.quest.questions(),
                      failed == m_shares.end() ? Stop{} : failed->stop);
    } catch (const std::bad_alloc&) {
        // Give the memory back before the message needs some.
        m_reader.join();
        m_content = QByteArray();
        m_lines = Lines();
        m_shares.clear();
        return fail(Failure::outOfMemory());
    }
}

// Nothing of the file is kept.
LoadResult Load::fail(const Failure& failure)
{
    m_store.freeAll();
    m_sink.report(failure);
    LoadResult result;
    result.failure = failure;
    return result;
}

std::optional<Failure> Load::read()
{
    const QString& path = m_fields.BaseName;
    // A FIFO or a device never ends and a file past the largest base is no base:
    // both are refused before a byte is read, and the open never blocks.
    if (std::optional<Failure> refused = openRegularFile(m_file, path, MaxBaseFileSize))
        return refused;
    const qint64 size = m_file.size();
    if (m_hooks)
        m_hooks->BaseOpened();

    // Read, never mapped: a map of a file that another program cuts short kills
    // the process at the first page past the new end. What was read counts,
    // not what the size said.
    // (Mapping this buffer's pages in one call saves a fresh process a little
    // and costs the dialogs that load one file after another more.)
    // The size at the open: what the file has lost or gained since is found
    // by the read.
    m_content = QByteArray(qsizetype(size), Qt::Uninitialized);
    adviseHugePages(m_content.data(), size_t(size));
    m_reader.start(m_file, m_content.data(), size);
    return std::nullopt;
}

// What the read came to: the bytes in, and those the file grew by since.
std::optional<Failure> Load::endRead()
{
    const bool read = m_reader.finish();
    m_readEnded = true;
    if (!read || m_file.error() != QFileDevice::NoError)
        return Failure::fromFile(m_file, m_fields.BaseName, false, m_reader.errorNumber());
    m_content.truncate(qsizetype(m_reader.got()));
    const QByteArray& grown = m_reader.grown();
    if (m_reader.tooLarge() || m_content.size() + grown.size() > MaxBaseFileSize)
        return Failure::overflow();
    if (grown.isEmpty())
        return std::nullopt;
    m_content += grown;
    m_regrown = true;
    return std::nullopt;
}

// The end of the bytes in from `data` on, at least `want` of them unless the
// file ends first.
const char* Load::available(const char* data, qint64 want)
{
    return data + (m_readEnded ? m_content.size() : m_reader.waitFor(want));
}

// A large file's lines found share by share, side by side with the read, and
// the questions of each share decoded as soon as the shares before it have
// told where its numbers start. False when the file is read as one, or when
// a share found what a whole base does not hold (a failure, a share outside
// the questions section): the file's lines are then found from its start.
bool Load::findShares()
{
    const qint64 size = m_content.size();
    const int count = load::shareCount(size);
    if (count < 2)
        return false;
    m_shares.resize(size_t(count));
    for (int t = 0; t < count; ++t)
        m_shares[size_t(t)].from = size * t / count;
    runTasks(count, [this](int t) { findShare(t); });

    if (!std::all_of(m_shares.begin(), m_shares.end(), [](const Share& s) { return s.inOrder; }))
        return false;
    for (const Share& share : m_shares)
        information(share.lines);
    return true;
}

void Load::findShare(int t)
{
    Share& share = m_shares[size_t(t)];
    std::exception_ptr error;
    try {
        share.found = findShareLines(t);
    } catch (...) {
        error = std::current_exception();
    }
    chain(t);
    if (error)
        std::rethrow_exception(error);
    if (!share.inOrder)
        return;
    // The texts find their pages mapped in one call instead of faulting each
    // in: what they take is known once the lines are.
    growThreadHeap(share.lines.quest.textBytes());
    share.stop =
        decodeRecords(share.lines.quest, share.offset, 1, share.lines.quest.questions() + 1);
}

bool Load::findShareLines(int t)
{
    Share& share = m_shares[size_t(t)];
    const char* const data = m_content.constData();
    const qint64 size = m_content.size();
    const bool lastShare = size_t(t) + 1 == m_shares.size();
    const qint64 nextFrom = lastShare ? Unbounded : m_shares[size_t(t) + 1].from;
    share.lines.quest.startShare(data, (lastShare ? size : nextFrom) - share.from);
    if (t == 0) {
        // The file's start: what fails here fails the load, and the rest of
        // the file is not wanted.
        if (!findLines(share.lines, data, nextFrom))
            return true;
        m_reader.cancel();
        return false;
    }
    share.lines.section = Section::Questions;
    const qint64 want = std::min(size, share.from + qint64(MaxTextLength) + 2);
    const qint64 have = m_reader.waitFor(want);
    if (have < want)
        return false;
    const qint64 searched = std::min(have - share.from, qint64(MaxTextLength) + 1);
    const char* cr =
        static_cast<const char*>(std::memchr(data + share.from, '\r', size_t(searched)));
    if (!cr) {
        // The file's last line goes on to its end; anything else is a line
        // too long, which the load from the start fails at.
        share.empty = have == size;
        return share.empty;
    }
    // The line it starts in ends past the next share's start: it is the last
    // line of the share before.
    if (cr - data >= nextFrom) {
        share.empty = true;
        return true;
    }
    const char* begin = cr + 1;
    if (begin - data < have && *begin == '\n')
        ++begin;
    return !findLines(share.lines, begin, nextFrom);
}

// Waits for the share before to be placed, then places this one: where its
// numbers start, and whether its lines stand as it found them.
void Load::chain(int t)
{
    Share& share = m_shares[size_t(t)];
    std::unique_lock lock(m_chainMutex);
    m_chained.wait(lock, [&] { return m_chainedShares == t; });
    if (t == 0) {
        share.inOrder = share.found;
        share.endsIn = share.lines.section;
    } else {
        const Share& before = m_shares[size_t(t) - 1];
        share.offset = before.offset + before.lines.quest.questions();
        share.inOrder = share.found && before.inOrder &&
                        (share.empty || before.endsIn == Section::Questions) &&
                        share.offset + share.lines.quest.questions() <= MaxQuest;
        share.endsIn = share.empty ? before.endsIn : share.lines.section;
    }
    ++m_chainedShares;
    lock.unlock();
    m_chained.notify_all();
}

// Sorts the lines from `from` on into the sections, up to the one that ends
// at or past `stopAt`; question bytes are gathered still encoded.
std::optional<Failure> Load::findLines(Lines& lines, const char* from, qint64 stopAt)
{
    const char* const data = m_content.constData();
    for (const char* p = from;;) {
        // A line never needs more than the longest allowed and its line end: a
        // huge file without line ends fails at once instead of being read to
        // its end.
        const char* const end = available(data, (p - data) + qint64(MaxTextLength) + 2);
        if (p >= end)
            break;
        lines.readable = end;
        const qint64 searched = std::min<qint64>(end - p, qint64(MaxTextLength) + 1);
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(searched)));
        const char* lineEnd = cr ? cr : end;
        const char* next = cr ? cr + 1 : end;
        if (cr && next < end && *next == '\n')
            ++next;
        const char* line = p;
        p = next;

        if (lineEnd - line > MaxTextLength)
            return Failure::overflow();
        if (std::optional<Failure> failure = sortLine(lines, line, lineEnd))
            return failure;
        if (cr && cr - data >= stopAt)
            break;
    }
    return std::nullopt;
}

// One line: a section's header or end, or a line of the section it is in.
std::optional<Failure> Load::sortLine(Lines& lines, const char* b, const char* e)
{
    while (b < e && *b == ' ')
        ++b;
    const char* t = e;
    while (t > b && t[-1] == ' ')
        --t;
    const qsizetype trimmed = t - b;
    if (equalsUpper(b, trimmed, "END SECTION")) {
        lines.section = Section::None;
        return std::nullopt;
    }
    // A header inside an open section is neither obeyed nor data.
    if (equalsUpper(b, trimmed, "SECTION QUESTIONS")) {
        if (lines.section == Section::None)
            lines.section = Section::Questions;
        return std::nullopt;
    }
    if (equalsUpper(b, trimmed, "SECTION INFORMATIONS")) {
        if (lines.section == Section::None)
            lines.section = Section::Information;
        return std::nullopt;
    }
    if (lines.section == Section::Questions)
        return questionsLine(lines, b, e);
    if (lines.section == Section::Information) {
        const char* const data = m_content.constData();
        lines.information.emplace_back(qint32(b - data), qint32(e - data));
    }
    return std::nullopt;
}

std::optional<Failure> Load::questionsLine(Lines& lines, const char* b, const char* e)
{
    QuestionBytes& quest = lines.quest;
    // An answer marker before the first question selects a field of no
    // question: only a byte that would go there is out of range.
    constexpr int NoQuestion = -2;
    int field = -1;
    const char* run = b;
    auto flush = [&](const char* at) {
        if (at <= run)
            return true;
        if (field == NoQuestion)
            return false;
        if (field >= 0)
            quest.append(quest.questions(), field, run, at - run);
        return true;
    };
    for (const char* c = b; c < e; ++c) {
        c = findSpecial(c, e, lines.readable);
        if (c == e)
            break;
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (!flush(c))
            return Failure::indexOutOfRange();
        run = c + 1;
        if (byte == Marker1) {
            if (quest.questions() >= MaxQuest)
                return Failure::indexOutOfRange();
            quest.addQuestion();
            field = 0;
        } else if (byte >= 2 && byte <= 5) {
            field = quest.questions() == 0 ? NoQuestion : byte - 1;
        }
        // 10, 13 and 27 are skipped: the run after them goes on in the same field.
    }
    if (!flush(e))
        return Failure::indexOutOfRange();
    // Element 0 of a failed load counts the records of the lines read whole.
    lines.completeRecords = quest.questions();
    return std::nullopt;
}

// The information lines found, in file order.
void Load::information(const Lines& lines)
{
    const char* const data = m_content.constData();
    for (const auto& [b, e] : lines.information)
        information(data + b, data + e);
}

// KEY=value, the key upper-cased, the value untrimmed.
void Load::information(const char* b, const char* e)
{
    const char* eq = static_cast<const char*>(std::memchr(b, '=', size_t(e - b)));
    if (!eq)
        return;
    for (int k = 0; k < 6; ++k) {
        if (!equalsUpper(b, eq - b, InfoKeys[k]))
            continue;
        const int parts = k == 5 ? Parts::Version : Parts::Information;
        m_store.BaseInformation[k + 1] = m_codec.decode(eq + 1, e - eq - 1, parts);
        if (!m_codec.DecodeOk && !m_informationFailure)
            m_informationFailure = Failure::overflow();
        m_fields.ZeroInfo = false;
        return;
    }
}

// After a failure while reading the lines, what was read stays as it stood in
// the file, unflagged.
LoadResult Load::readFailure(const Failure& failure)
{
    m_store.freeAll();
    const int records = m_lines.quest.questions();
    for (int n = 1; n <= records; ++n)
        keepEncoded(n, 0);
    m_store.setCount(m_lines.completeRecords);
    m_sink.report(failure);
    LoadResult result;
    result.failure = failure;
    return result;
}

// Record n's still encoded bytes of one field.
QByteArrayView Load::bytes(int n, int field) const
{
    if (!m_shared)
        return m_lines.quest.bytes(n, field);
    // The last share whose numbers start before n holds it.
    auto share = std::upper_bound(m_shares.begin(), m_shares.end(), n,
                                  [](int number, const Share& s) { return number <= s.offset; });
    --share;
    return share->lines.quest.bytes(n - share->offset, field);
}

// Fields from `fromField` on of record n hold their file bytes, one character each.
void Load::keepEncoded(int n, int fromField)
{
    for (int f = fromField; f < FieldsPerQuest; ++f) {
        const QByteArrayView field = bytes(n, f);
        m_store.field(n, f) = QString::fromLatin1(field.data(), field.size());
    }
}

// Records `from` to `to` (not included) of `quest`, as numbers from `offset` on.
Stop Load::decodeRecords(const QuestionBytes& quest, int offset, int from, int to) const
{
    for (int r = from; r < to; ++r) {
        for (int f = 0; f < FieldsPerQuest; ++f) {
            const QByteArrayView field = quest.bytes(r, f);
            if (!m_codec.decodeQuietly(m_store.field(offset + r, f), field.data(), field.size(),
                                       partsOfField(f)))
                return Stop{offset + r, f};
        }
    }
    return Stop{};
}

// The records of a file read as one, in slices side by side; the first field
// that fails in file order decides, as in a load that decodes one after
// another.
Stop Load::decodeAll(int records)
{
    const int slices = std::clamp(load::shareCount(m_content.size()), 1, records);
    const int perSlice = (records + slices - 1) / slices;
    std::vector<Stop> stops(static_cast<size_t>(slices));
    runTasks(slices, [&](int s) {
        const int from = 1 + s * perSlice;
        const int to = std::min(records, (s + 1) * perSlice) + 1;
        if (from < to)
            stops[size_t(s)] = decodeRecords(m_lines.quest, 0, from, to);
    });
    const auto failed = std::find_if(stops.begin(), stops.end(), [](Stop s) { return s.n != 0; });
    return failed == stops.end() ? Stop{} : *failed;
}

// The store once `records` are decoded up to `stop`.
LoadResult Load::decode(int records, Stop stop)
{
    m_store.freeAbove(records);
    m_store.setCount(records);
    LoadResult result;
    result.failure = m_informationFailure;
    const int decoded = stop.n == 0 ? records : stop.n - 1;
    for (int n = 1; n <= decoded; ++n)
        m_store.QuestReady[n] = 1;
    result.flagged = decoded;
    if (records > 0)
        m_codec.DecodeOk = stop.n == 0;
    if (stop.n == 0) {
        m_fields.NumSelQuest = 1;
        result.recordsWhole = true;
        result.end = m_informationFailure ? LoadEnd::Partly : LoadEnd::Whole;
        return result;
    }
    decodeFailure(stop, records);
    result.failure = Failure::overflow();
    result.end = decoded > 0 ? LoadEnd::Partly : LoadEnd::Not;
    return result;
}

// The questions before the failed field are flagged, it keeps its partial
// decoding, and all after it (decoded by another thread or not) hold their
// bytes still encoded.
void Load::decodeFailure(Stop stop, int records)
{
    m_sink.report(Failure::overflow());
    for (int m = stop.n; m <= records; ++m) {
        m_store.QuestReady[m] = 0;
        keepEncoded(m, m == stop.n ? stop.field + 1 : 0);
    }
}

} // namespace

LoadResult BaseFile::LoadBase()
{
    return Load(m_store, m_fields, m_codec, m_sink, m_hooks).run();
}

std::optional<Failure> BaseFile::refusedPath(const QString& path)
{
    QFile file;
    const std::optional<Failure> failure = openRegularFile(file, path, MaxBaseFileSize);
    if (!failure)
        return std::nullopt;
    switch (failure->number) {
    case FailNo::PathFileAccess:
    case FailNo::Overflow:
    case FailNo::BadFileName:
        return failure;
    default:
        return std::nullopt;
    }
}

} // namespace qb
