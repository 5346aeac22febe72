#include "BaseCsvParse.h"

#include "base/Memory.h"
#include "base/Parallel.h"
#include "base/TextCodec.h"
#include "tools/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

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
// A piece worth a thread of its own.
constexpr qsizetype PieceBytes = 256 * 1024;
constexpr int MaxThreads = 6;

QString rowText(int row)
{
    return u"строка "_s + QString::number(row);
}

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

// The first delimiter, quote, CR or LF in [p, end), or `end`: sixteen bytes
// at a time, as most bytes of a table are none of them.
const char* nextSpecial(const char* p, const char* end, char delimiter)
{
#ifdef __SSE2__
    const __m128i delimiters = _mm_set1_epi8(delimiter);
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, delimiters), _mm_cmpeq_epi8(v, quotes)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, crs), _mm_cmpeq_epi8(v, lfs)));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; p != end; ++p) {
        if (*p == delimiter || *p == '"' || *p == '\r' || *p == '\n')
            return p;
    }
    return end;
}

// Past the line end at p: CR LF is one.
const char* afterLineEnd(const char* p, const char* end)
{
    return *p == '\r' && p + 1 != end && p[1] == '\n' ? p + 2 : p + 1;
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

} // namespace

void RawChunk::parse(QByteArrayView piece, char delimiter, int maxRows, bool decode)
{
    // Cleared, not freed: the next block reuses the room.
    rows.clear();
    texts.clear();
    lines = 0;
    malformed = false;
    fieldTooLong = false;
    m_spans.clear();
    m_bytes.clear();
    m_piece = piece.data();
    m_maxRows = maxRows;
    m_decode = decode;
    // The texts of a piece take about one and a half times its bytes: UTF-8
    // Russian is as long in UTF-16, each text has a header.
    if (decode)
        growThreadHeap(size_t(piece.size()) * 3 / 2);
    const char* p = piece.data();
    const char* const end = p + piece.size();
    bool inRow = false; // a delimiter of this row passed: a field starts at p even at a line end
    for (;;) {
        if (p == end) {
            if (inRow) {
                m_spans.push_back({0, 0, false}); // after a last delimiter
                endRow();
            }
            return;
        }
        if (!inRow && (*p == '\r' || *p == '\n')) {
            p = afterLineEnd(p, end); // an empty line: a row without fields
            ++lines;
            continue;
        }
        if (!(*p == '"' ? readQuoted(p, end, delimiter) : readPlain(p, end, delimiter)))
            return;
        if (p == end) {
            endRow();
            return;
        }
        if (*p == delimiter) {
            ++p;
            inRow = true;
            continue;
        }
        p = afterLineEnd(p, end);
        endRow();
        inRow = false;
    }
}

bool RawChunk::readPlain(const char*& p, const char* end, char delimiter)
{
    const char* const stop = nextSpecial(p, end, delimiter);
    if (stop != end && *stop == '"') {
        malformed = true; // a quote inside a field that does not start with one
        return false;
    }
    if (size_t(stop - p) > MaxFieldBytes) {
        malformed = fieldTooLong = true;
        return false;
    }
    m_spans.push_back({size_t(p - m_piece), size_t(stop - p), false});
    p = stop;
    return true;
}

bool RawChunk::readQuoted(const char*& p, const char* end, char delimiter)
{
    const char* const start = ++p;
    // Once a doubled quote is met the text goes to m_bytes with one quote of the two.
    const size_t own = m_bytes.size();
    bool copied = false;
    for (;;) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
        if (!quote) {
            malformed = true; // no closing quote
            fieldTooLong = size_t(end - start) > MaxFieldBytes;
            return false;
        }
        const bool doubled = quote + 1 != end && quote[1] == '"';
        if (doubled || copied) {
            m_bytes.insert(m_bytes.end(), p, quote + (doubled ? 1 : 0));
            copied = true;
        }
        const size_t size = copied ? m_bytes.size() - own : size_t(quote - start);
        if (size > MaxFieldBytes) {
            malformed = fieldTooLong = true;
            return false;
        }
        if (doubled) {
            p = quote + 2;
            continue;
        }
        p = quote + 1;
        if (p != end && *p != delimiter && *p != '\r' && *p != '\n') {
            malformed = true; // text after the closing quote
            return false;
        }
        m_spans.push_back(copied ? Span{own, size, true}
                                 : Span{size_t(start - m_piece), size, false});
        return true;
    }
}

void RawChunk::endRow()
{
    ++lines;
    const int fields = int(m_spans.size());
    if (m_maxRows < 0 || int(rows.size()) < m_maxRows) {
        const size_t first = texts.size();
        const RowKind kind = m_decode ? decodeRow(fields) : RowKind::Ascii;
        rows.push_back({lines, fields, first, kind});
    }
    m_spans.clear();
    m_bytes.clear();
}

QByteArrayView RawChunk::field(int i) const
{
    const Span& span = m_spans[size_t(i)];
    return QByteArrayView((span.copied ? m_bytes.data() : m_piece) + span.begin,
                          qsizetype(span.size));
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
        const std::vector<qsizetype> cuts =
            cutPoints(data, workerCount(MaxThreads, data.size(), PieceBytes), atEnd, lineEnd);
        if (cuts.back() == 0 && data.size() > Block) {
            // Not one line end outside quotes in a block: no question is that long.
            error = rowText(nextRow) + u": строка таблицы длиннее "_s +
                    QString::number(Block >> 20) + u" МБ"_s;
            return SheetRead::Refused;
        }
        chunks.resize(cuts.size() - 1);
        runTasks(int(chunks.size()), [&](int i) {
            chunks[size_t(i)].parse(
                QByteArrayView(data).sliced(cuts[size_t(i)], cuts[size_t(i) + 1] - cuts[size_t(i)]),
                format.delimiter, rowsWanted);
        });
        for (RawChunk& chunk : chunks) {
            for (const RawRow& row : chunk.rows) {
                const int number = nextRow + row.line - 1;
                if (!judge.accept(row.kind, number, error) || !sink.row(chunk, row, number, error))
                    return SheetRead::Refused;
            }
            if (chunk.malformed) {
                error = rowText(nextRow + chunk.lines) +
                        (chunk.fieldTooLong ? u": поле длиннее "_s +
                                                  QString::number(MaxFieldBytes >> 20) + u" МБ"_s
                                            : u": незакрытая или лишняя кавычка"_s);
                return SheetRead::Refused;
            }
            nextRow += chunk.lines;
        }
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
