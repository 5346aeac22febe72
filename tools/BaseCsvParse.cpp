#include "BaseCsvParse.h"

#include "base/Memory.h"
#include "base/Parallel.h"
#include "base/TextCodec.h"
#include "tools/Utf8.h"

#include <csv.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace qb::tool::csv {

namespace {

constexpr int Columns = 5;
constexpr char Delimiters[] = {',', ';', '\t'};
// What the delimiter and the encoding are judged by.
constexpr qsizetype Probe = 64 * 1024;
// What is read at a time: bounds the memory beside the questions kept.
constexpr qsizetype Block = 16 << 20;
// A share worth a thread of its own.
constexpr qsizetype PieceBytes = 256 * 1024;
constexpr int MaxThreads = 12;
// Each thread's share in several pieces, taken in turn by whichever thread is
// free: on a busy machine a thread that waits for a core then holds up only a
// small piece instead of a whole share.
constexpr int PiecesPerThread = 4;

// The delimiter that gives the first rows five fields most often.
char detectDelimiter(QByteArrayView head, char preferred)
{
    constexpr int ProbeRows = 20;
    char best = preferred;
    int bestScore = -1;
    for (const char d : {preferred, Delimiters[0], Delimiters[1], Delimiters[2]}) {
        RawChunk probe;
        probe.parse(head, d, ProbeRows, false); // a probe may cut a quoted field
        int score = 0;
        for (const RawRow& row : probe.rows)
            score += row.fields == Columns ? 2 : (row.fields > 1 ? 1 : 0);
        if (score > bestScore) {
            best = d;
            bestScore = score;
        }
    }
    return best;
}

// UTF-16 (or UTF-32): a BOM, or NUL bytes, which no text of the two encodings read holds.
bool looksLikeUtf16(QByteArrayView head)
{
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    const qsizetype nuls = head.count('\0');
    return nuls > 0 && nuls * 8 >= head.size();
}

// What the rows of a table end in: LF (alone or after CR), or CR alone, as
// old spreadsheet programs on the Mac write. The first line end decides.
char lineEndOf(QByteArrayView head)
{
    const qsizetype lf = head.indexOf('\n');
    const qsizetype cr = head.indexOf('\r');
    return cr >= 0 && (lf < 0 || cr + 1 < lf) ? '\r' : '\n';
}

// Appends up to `size` bytes, fewer only at the end; false when the device fails.
bool readBlock(QIODevice& input, QByteArray& data, qsizetype size, bool& atEnd)
{
    const qsizetype from = data.size();
    data.resize(from + size);
    qsizetype filled = 0;
    while (filled < size) {
        const qint64 got = input.read(data.data() + from + filled, size - filled);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += qsizetype(got);
    }
    data.resize(from + filled);
    atEnd = filled < size;
    return true;
}

int noSpace(unsigned char)
{
    return 0; // spaces around a field are part of it
}

// libcsv grows its buffer for a field by a fixed step, which makes a long
// field cost the square of its length; it gets twice the room instead, and no
// room for a field no base could hold.
constexpr size_t FieldHeader = alignof(std::max_align_t);
constexpr size_t FieldStep = 64 * 1024; // what libcsv asks for more at a time
constexpr size_t FieldRoom = MaxFieldBytes + FieldStep;

void* growField(void* block, size_t size)
{
    if (size > FieldRoom)
        return nullptr;
    char* start = block ? static_cast<char*>(block) - FieldHeader : nullptr;
    const size_t capacity = start ? *reinterpret_cast<size_t*>(start) : 0;
    if (size <= capacity)
        return block;
    const size_t room = std::max(size, std::min(capacity * 2, FieldRoom));
    start = static_cast<char*>(std::realloc(start, FieldHeader + room));
    if (!start)
        return nullptr;
    *reinterpret_cast<size_t*>(start) = room;
    return start + FieldHeader;
}

void freeField(void* block)
{
    if (block)
        std::free(static_cast<char*>(block) - FieldHeader);
}

// Flips `quoted` for each quote in [from, to): only whether their count is
// odd matters, and a bit of the masks of sixteen bytes flips with each.
void passQuotes(const char* p, qsizetype from, qsizetype to, bool& quoted)
{
    unsigned odd = 0;
#ifdef __SSE2__
    const __m128i quotes = _mm_set1_epi8('"');
    for (; to - from >= 16; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
        odd ^= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quotes)));
    }
#endif
    for (; from < to; ++from)
        odd ^= p[from] == '"' ? 1u : 0u;
    quoted = quoted != bool(__builtin_parity(odd));
}

// Where `data` may be cut into pieces of whole rows: at line ends outside
// quotes (an even count of quotes before them, as RFC 4180 has it; a stray
// quote fails in its own piece, which starts where a row does). The first is 0,
// the last the end of the rows that are whole, or the end of `data` at the
// end of the input. Line ends are rare among the bytes: memchr skips what
// lies between them.
std::vector<qsizetype> cutPoints(QByteArrayView data, int pieces, bool atEnd, char lineEnd)
{
    const char* p = data.data();
    const qsizetype n = data.size();
    std::vector<qsizetype> cuts{0};
    qsizetype at = 0; // quotes before it counted in `quoted`
    bool quoted = false;
    qsizetype wholeEnd = 0; // the last line end outside quotes found
    // The first line end outside quotes from `at` on, `at` moved past it; -1: none.
    const auto nextLineEnd = [&]() -> qsizetype {
        while (at < n) {
            const void* nl = std::memchr(p + at, lineEnd, size_t(n - at));
            if (!nl)
                break;
            const qsizetype end = static_cast<const char*>(nl) - p + 1;
            passQuotes(p, at, end, quoted);
            at = end;
            if (!quoted)
                return wholeEnd = end;
        }
        passQuotes(p, at, n, quoted);
        at = n;
        return -1;
    };
    for (int i = 1; i < pieces; ++i) {
        const qsizetype target = n / pieces * i;
        if (target <= at)
            continue;
        passQuotes(p, at, target, quoted);
        at = target;
        const qsizetype cut = nextLineEnd();
        if (cut < 0 || cut >= n)
            break;
        cuts.push_back(cut);
    }
    if (!atEnd) {
        // Up to the last line end outside quotes: the rest waits for the next
        // block. From the last cut, where a row starts: one may end before
        // the target the search above jumped to.
        at = cuts.back();
        quoted = false;
        while (nextLineEnd() >= 0) {
        }
    }
    const qsizetype end = atEnd ? n : wholeEnd;
    while (cuts.size() > 1 && cuts.back() >= end)
        cuts.pop_back();
    if (end > 0)
        cuts.push_back(end);
    return cuts;
}

// The encoding a row must fit: the first that is not plain ASCII settles it.
class EncodingJudge
{
public:
    explicit EncodingJudge(Encoding encoding) : m_encoding(encoding) {}

    bool accept(RowKind kind, int number, QString& error)
    {
        if (kind == RowKind::Ascii)
            return true;
        const bool utf8 = kind == RowKind::Utf8;
        if (m_encoding == Encoding::Unknown) {
            m_encoding = utf8 ? Encoding::Utf8 : Encoding::Cp1251;
            m_settledBy = number;
        } else if (m_encoding == Encoding::Utf8 && !utf8) {
            error = rowText(number) + u": текст не в кодировке UTF-8"_s;
            return false;
        } else if (m_encoding == Encoding::Cp1251 && utf8) {
            error = rowText(number) + u": текст в кодировке UTF-8, а "_s + rowText(m_settledBy) +
                    u" — в Windows-1251"_s;
            return false;
        }
        return true;
    }

    Encoding encoding() const { return m_encoding; }

private:
    Encoding m_encoding;
    int m_settledBy = 0;
};

// The pieces of a block, taken in order by whichever thread is free, each told
// done to the thread that passes their rows on.
class Pieces
{
public:
    explicit Pieces(size_t count) : m_done(count, Pending) {}

    // The next piece for a parsing thread; false when none is left or the reading stopped.
    bool take(size_t& i)
    {
        if (m_stopped.load())
            return false;
        i = m_next++;
        return i < m_done.size();
    }
    // Piece i for the caller, unless a parsing thread has it already.
    bool takeIf(size_t i)
    {
        size_t expected = i;
        return m_next.compare_exchange_strong(expected, i + 1);
    }
    void finish(size_t i, bool parsed = true)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done[i] = parsed ? Parsed : Failed;
        }
        m_changed.notify_all();
    }
    // False when the thread that had piece i failed.
    bool waitFor(size_t i)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done[i] != Pending; });
        return m_done[i] == Parsed;
    }
    // No piece is taken any more; those being parsed end.
    void stop() { m_stopped = true; }

private:
    enum State : unsigned char
    {
        Pending,
        Parsed,
        Failed
    };
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<State> m_done;
};

// No piece is taken once the thread that passes their rows on leaves, after a
// refusal or a throw as well: the others end with the piece they have.
struct StopWhenDone
{
    Pieces& pieces;
    ~StopWhenDone() { pieces.stop(); }
};

// Gives the rows of a parsed piece to `sink`, numbered from `nextRow`, which
// moves past them; false with `error` set when a row is refused.
bool passRows(RawChunk& chunk, QByteArrayView piece, char delimiter, EncodingJudge& judge,
              RowSink& sink, int& nextRow, QString& error)
{
    for (size_t given = 0;;) {
        for (; given < chunk.rows.size(); ++given) {
            const RawRow& row = chunk.rows[given];
            const int number = nextRow + row.line - 1;
            if (!judge.accept(row.kind, number, error) || !sink.row(chunk, row, number, error))
                return false;
        }
        if (!chunk.capped)
            break;
        // The sink passed over rows (empty ones) and went on: the rest of the
        // piece is wanted after all.
        chunk.parse(piece, delimiter);
    }
    if (chunk.malformed) {
        error = rowText(nextRow + chunk.lines) +
                (chunk.fieldTooLong
                     ? u": поле длиннее "_s + QString::number(MaxFieldBytes >> 20) + u" МБ"_s
                     : u": незакрытая или лишняя кавычка"_s);
        return false;
    }
    nextRow += chunk.lines;
    return true;
}

} // namespace

QString rowText(int row)
{
    return u"строка "_s + QString::number(row);
}

void RawChunk::parse(QByteArrayView piece, char delimiter, int maxRows, bool decode)
{
    // Cleared, not freed: the next block reuses the room.
    rows.clear();
    texts.clear();
    lines = 0;
    malformed = false;
    fieldTooLong = false;
    capped = false;
    m_bytes.clear();
    m_ends.clear();
    m_lastTerm = 0;
    m_maxRows = maxRows;
    m_decode = decode;
    // Strict: a stray quote, text after a closing one or an unclosed one stops
    // the piece; every CR and LF ends a row (CR alone is a line end of old Mac
    // tables), onRowEnd takes CR LF as one. The whole piece goes in one call,
    // unless rows are wanted only up to a count: then in growing steps, up to it.
    csv_parser parser;
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL);
    const auto guard = std::unique_ptr<csv_parser, void (*)(csv_parser*)>(&parser, csv_free);
    csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
    csv_set_space_func(&parser, noSpace);
    csv_set_realloc_func(&parser, growField);
    csv_set_free_func(&parser, freeField);
    csv_set_blk_size(&parser, FieldStep);
    const char* p = piece.data();
    size_t left = size_t(piece.size());
    size_t step = maxRows < 0 ? left : size_t(4096); // doubled after each step
    bool failed = false;
    while (left > 0 && !failed && !malformed) {
        if (capped)
            return; // the reader reads the piece again if it goes on
        const size_t size = std::min(step, left);
        step *= 2;
        failed = csv_parse(&parser, p, size, onField, onRowEnd, this) != size;
        p += size;
        left -= size;
    }
    failed = failed || csv_fini(&parser, onField, onRowEnd, this) != 0;
    if (failed && !malformed) {
        malformed = true;
        fieldTooLong = csv_error(&parser) == CSV_ENOMEM;
    }
}

void RawChunk::onField(void* data, size_t len, void* self)
{
    auto* c = static_cast<RawChunk*>(self);
    if (c->malformed)
        return;
    if (len > MaxFieldBytes) {
        // libcsv's room has a step to spare: the rest of the piece is passed over.
        c->malformed = c->fieldTooLong = true;
        return;
    }
    // libcsv reuses its buffer for the next field.
    const auto* bytes = static_cast<const char*>(data);
    c->m_bytes.insert(c->m_bytes.end(), bytes, bytes + len);
    c->m_ends.push_back(c->m_bytes.size());
    c->m_lastTerm = 0;
}

void RawChunk::onRowEnd(int term, void* self)
{
    auto* c = static_cast<RawChunk*>(self);
    if (c->malformed)
        return;
    const int fields = int(c->m_ends.size());
    // Every unquoted CR and LF ends a row here: CR LF is one line end.
    const bool secondHalf = term == '\n' && c->m_lastTerm == '\r' && fields == 0;
    c->m_lastTerm = term;
    if (secondHalf)
        return;
    ++c->lines;
    if (fields > 0 && c->m_maxRows >= 0 && int(c->rows.size()) >= c->m_maxRows) {
        c->capped = true;
    } else if (fields > 0) {
        const size_t first = c->texts.size();
        const RowKind kind = c->m_decode ? c->decodeRow(fields) : RowKind::Ascii;
        c->rows.push_back({c->lines, fields, first, kind});
    }
    c->m_bytes.clear();
    c->m_ends.clear();
}

QByteArrayView RawChunk::field(int i) const
{
    const size_t begin = i == 0 ? 0 : m_ends[size_t(i) - 1];
    return QByteArrayView(m_bytes.data() + begin, qsizetype(m_ends[size_t(i)] - begin));
}

RowKind RawChunk::decodeRow(int fields)
{
    // Field by field: the halves of a broken character on both sides of a
    // delimiter make valid UTF-8 when the fields are joined.
    const size_t first = texts.size();
    RowKind kind = RowKind::Ascii;
    for (int i = 0; i < fields; ++i) {
        const QByteArrayView bytes = field(i);
        if (m_units.size() < size_t(bytes.size()))
            m_units.resize(size_t(bytes.size()));
        qsizetype units = 0;
        const Utf8Text text = decodeUtf8(bytes, m_units.data(), units);
        if (text == Utf8Text::Invalid) {
            // Windows-1251, or damaged: either way the row is refused in a UTF-8 table.
            texts.resize(first);
            for (int k = 0; k < fields; ++k) {
                const QByteArrayView raw = field(k);
                texts.push_back(
                    TextCodec::fromCp1251(QByteArray::fromRawData(raw.data(), raw.size())));
            }
            return RowKind::Other;
        }
        if (text == Utf8Text::Utf8)
            kind = RowKind::Utf8;
        texts.push_back(units == 0
                            ? QString()
                            : QString(reinterpret_cast<const QChar*>(m_units.data()), units));
    }
    return kind;
}

SheetRead readTable(QIODevice& input, char preferred, RowSink& sink, SheetFormat& format,
                    QString& error, int rowsWanted)
{
    QByteArray data; // read and not yet parsed
    // A file smaller than a block in one read into room of its size, one more
    // byte telling its end; its pages mapped at once rather than one by one.
    const qint64 left = input.isSequential() ? -1 : input.size() - input.pos();
    const qsizetype first = left >= 0 && left < Block ? qsizetype(left) + 1 : Block;
    data.reserve(first < Block ? first : 2 * Block);
    adviseHugePages(data.data(), size_t(data.capacity()));
    bool atEnd = false;
    if (!readBlock(input, data, first, atEnd))
        return SheetRead::ReadFailed;
    if (looksLikeUtf16(QByteArrayView(data).first(std::min(data.size(), Probe)))) {
        error = u"таблица в кодировке UTF-16; сохраните её в UTF-8 или Windows-1251"_s;
        return SheetRead::Refused;
    }
    static const QByteArray Bom("\xEF\xBB\xBF");
    const bool bom = data.startsWith(Bom);
    if (bom)
        data.remove(0, Bom.size());
    format.delimiter =
        detectDelimiter(QByteArrayView(data).first(std::min(data.size(), Probe)), preferred);
    const char lineEnd = lineEndOf(QByteArrayView(data).first(std::min(data.size(), Probe)));
    EncodingJudge judge(bom ? Encoding::Utf8 : Encoding::Unknown);
    int nextRow = 1; // the number of the first row of the next piece
    std::vector<RawChunk> chunks;
    for (;;) {
        const int threads = workerCount(MaxThreads, data.size(), PieceBytes);
        const std::vector<qsizetype> cuts =
            cutPoints(data, threads == 1 ? 1 : threads * PiecesPerThread, atEnd, lineEnd);
        if (cuts.back() == 0 && data.size() > Block) {
            // Not one line end outside quotes in a block: no question is that long.
            error = rowText(nextRow) + u": строка таблицы длиннее "_s +
                    QString::number(Block >> 20) + u" МБ"_s;
            return SheetRead::Refused;
        }
        chunks.resize(cuts.size() - 1);
        const auto piece = [&](size_t i) {
            return QByteArrayView(data).sliced(cuts[i], cuts[i + 1] - cuts[i]);
        };
        // The caller's thread passes on the rows of each piece in order while
        // the other threads still parse the later ones, and parses a piece
        // itself when it gets there first.
        Pieces pieces(chunks.size());
        bool refused = false;
        runTasks(std::min(threads, int(chunks.size())), [&](int task) {
            // The texts of a share take about one and a half times its bytes:
            // UTF-8 Russian is as long in UTF-16, each text has a header.
            growThreadHeap(size_t(data.size() / threads) * 3 / 2);
            if (task != 0) {
                for (size_t i; pieces.take(i);) {
                    try {
                        chunks[i].parse(piece(i), format.delimiter, rowsWanted);
                    } catch (...) {
                        // No memory: nobody waits for this piece, nor takes another.
                        pieces.finish(i, false);
                        pieces.stop();
                        throw;
                    }
                    pieces.finish(i);
                }
                return;
            }
            const StopWhenDone stop{pieces};
            for (size_t i = 0; i < chunks.size() && !refused; ++i) {
                if (pieces.takeIf(i))
                    chunks[i].parse(piece(i), format.delimiter, rowsWanted);
                else if (!pieces.waitFor(i))
                    return; // its thread failed: runTasks rethrows what it threw
                refused =
                    !passRows(chunks[i], piece(i), format.delimiter, judge, sink, nextRow, error);
            }
        });
        if (refused)
            return SheetRead::Refused;
        if (atEnd)
            break;
        data.remove(0, cuts.back());
        if (!readBlock(input, data, Block, atEnd))
            return SheetRead::ReadFailed;
    }
    format.encoding = judge.encoding() == Encoding::Cp1251 ? u"windows-1251"_s : u"UTF-8"_s;
    return SheetRead::Ok;
}

} // namespace qb::tool::csv
