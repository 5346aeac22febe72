#include "BaseCsv.h"

#include "BaseCheck.h"

#include "base/TextCodec.h"

#include <QBuffer>

#include <csv.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

constexpr int Columns = 5;
constexpr char Delimiters[] = {',', ';', '\t'};
// What the delimiter and the encoding are judged by.
constexpr qsizetype Probe = 64 * 1024;
// What is read at a time: bounds the memory beside the questions kept.
constexpr qsizetype Block = 1 << 20;

QString rowText(int row)
{
    return u"строка "_s + QString::number(row);
}

enum class Encoding
{
    Unknown, // only ASCII so far
    Utf8,
    Cp1251
};

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

class SheetParser;

// Where the rows of a table go as they are read.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // Row `number` with `fields` fields, which `parser.decodeRow` gives;
    // false stops the reading, with `error` set unless it is only the end of a probe.
    virtual bool row(SheetParser& parser, int number, int fields, QString& error) = 0;
};

int noSpace(unsigned char)
{
    return 0; // spaces around a field are part of it
}

// libcsv fed piece by piece; each row goes to the sink as soon as its line
// ends, numbered as spreadsheet programs count rows: an empty line is a row
// (holding nothing), a line break inside quotes is not.
class SheetParser
{
public:
    SheetParser(char delimiter, Encoding encoding, RowSink& sink)
        : m_sink(sink), m_encoding(encoding)
    {
        csv_init(&m_parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL);
        csv_set_delim(&m_parser, static_cast<unsigned char>(delimiter));
        csv_set_space_func(&m_parser, noSpace);
    }
    ~SheetParser() { csv_free(&m_parser); }
    SheetParser(const SheetParser&) = delete;
    SheetParser& operator=(const SheetParser&) = delete;

    // False once the table is malformed or the sink has stopped the reading.
    bool feed(QByteArrayView bytes)
    {
        if (m_stopped)
            return false;
        const size_t parsed =
            csv_parse(&m_parser, bytes.data(), size_t(bytes.size()), onField, onRowEnd, this);
        if (!m_stopped && parsed != size_t(bytes.size()))
            stopOnQuote();
        return !m_stopped;
    }

    // The last row, which may lack its line end.
    bool finish()
    {
        if (!m_stopped && csv_fini(&m_parser, onField, onRowEnd, this) != 0)
            stopOnQuote();
        return !m_stopped;
    }

    // Decodes the first `count` fields of the row being passed on into
    // `targets`. The first row that is not plain ASCII settles the encoding;
    // a later row that does not fit it is refused.
    bool decodeRow(QString* const* targets, int count, QString& error)
    {
        const QByteArrayView row(m_bytes.data(), qsizetype(m_bytes.size()));
        if (!isAscii(row)) {
            const bool utf8 = row.isValidUtf8();
            if (m_encoding == Encoding::Unknown) {
                m_encoding = utf8 ? Encoding::Utf8 : Encoding::Cp1251;
                m_settledBy = m_row;
            } else if (m_encoding == Encoding::Utf8 && !utf8) {
                error = rowText(m_row) + u": текст не в кодировке UTF-8"_s;
                return false;
            } else if (m_encoding == Encoding::Cp1251 && utf8) {
                error = rowText(m_row) + u": текст в кодировке UTF-8, а "_s +
                        rowText(m_settledBy) + u" — в Windows-1251"_s;
                return false;
            }
        }
        const bool cp1251 = m_encoding == Encoding::Cp1251;
        for (int i = 0; i < count; ++i) {
            const QByteArrayView f = field(i);
            *targets[i] = cp1251 ? TextCodec::fromCp1251(QByteArray::fromRawData(f.data(), f.size()))
                                 : QString::fromUtf8(f);
        }
        return true;
    }

    Encoding encoding() const { return m_encoding; }
    const QString& error() const { return m_error; }

private:
    QByteArrayView field(int i) const
    {
        const size_t begin = i == 0 ? 0 : m_ends[size_t(i) - 1];
        return {m_bytes.data() + begin, qsizetype(m_ends[size_t(i)] - begin)};
    }

    void stopOnQuote()
    {
        m_error = rowText(m_row) + u": незакрытая или лишняя кавычка"_s;
        m_stopped = true;
    }

    static void onField(void* data, size_t len, void* self)
    {
        auto* s = static_cast<SheetParser*>(self);
        if (s->m_stopped)
            return;
        const auto* bytes = static_cast<const char*>(data);
        s->m_bytes.insert(s->m_bytes.end(), bytes, bytes + len);
        s->m_ends.push_back(s->m_bytes.size());
        s->m_lastTerm = 0;
    }

    static void onRowEnd(int term, void* self)
    {
        auto* s = static_cast<SheetParser*>(self);
        if (s->m_stopped)
            return;
        // Every unquoted CR and LF ends a row here: CR LF is one line end.
        const bool secondHalf = term == '\n' && s->m_lastTerm == '\r' && s->m_ends.empty();
        s->m_lastTerm = term;
        if (secondHalf)
            return;
        if (!s->m_ends.empty() && !s->m_sink.row(*s, s->m_row, int(s->m_ends.size()), s->m_error))
            s->m_stopped = true;
        s->m_bytes.clear();
        s->m_ends.clear();
        ++s->m_row;
    }

    csv_parser m_parser;
    RowSink& m_sink;
    std::vector<char> m_bytes;  // the fields of the row being read, one after another
    std::vector<size_t> m_ends; // where each of them ends in m_bytes
    int m_row = 1;              // number of the row being read
    int m_lastTerm = 0;         // the terminator of the previous end of a row, 0 after data
    bool m_stopped = false;
    QString m_error;
    Encoding m_encoding;
    int m_settledBy = 0; // the row that settled the encoding
};

// Scores a delimiter by the field counts of the first rows.
class ProbeRows : public RowSink
{
public:
    bool row(SheetParser&, int, int fields, QString&) override
    {
        score += fields == Columns ? 2 : (fields > 1 ? 1 : 0);
        return ++m_rows < 20;
    }
    int score = 0;

private:
    int m_rows = 0;
};

// The delimiter that gives the first rows five fields most often.
char detectDelimiter(QByteArrayView head, char preferred)
{
    char best = preferred;
    int bestScore = -1;
    for (const char d : {preferred, Delimiters[0], Delimiters[1], Delimiters[2]}) {
        ProbeRows probe;
        SheetParser parser(d, Encoding::Unknown, probe);
        // A probe may cut a quoted field.
        if (parser.feed(head))
            parser.finish();
        if (probe.score > bestScore) {
            best = d;
            bestScore = probe.score;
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

// Reads up to `size` bytes, fewer only at the end; false when the device fails.
bool readBlock(QIODevice& input, QByteArray& block, qsizetype size)
{
    block.resize(size);
    qsizetype filled = 0;
    while (filled < size) {
        const qint64 got = input.read(block.data() + filled, size - filled);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += qsizetype(got);
    }
    block.resize(filled);
    return true;
}

// Reads the table on `input` into `sink` block by block.
SheetRead readTable(QIODevice& input, char preferred, RowSink& sink, Sheet& format, QString& error)
{
    QByteArray block;
    if (!readBlock(input, block, Block))
        return SheetRead::ReadFailed;
    if (looksLikeUtf16(QByteArrayView(block).first(std::min(block.size(), Probe)))) {
        error = u"таблица в кодировке UTF-16; сохраните её в UTF-8 или Windows-1251"_s;
        return SheetRead::Refused;
    }
    static const QByteArray Bom("\xEF\xBB\xBF");
    const bool bom = block.startsWith(Bom);
    QByteArrayView first = block;
    if (bom)
        first = first.sliced(Bom.size());
    format.delimiter = detectDelimiter(first.first(std::min(first.size(), Probe)), preferred);
    SheetParser parser(format.delimiter, bom ? Encoding::Utf8 : Encoding::Unknown, sink);
    bool going = parser.feed(first);
    while (going && block.size() == Block) {
        if (!readBlock(input, block, Block))
            return SheetRead::ReadFailed;
        going = parser.feed(block);
    }
    going = going && parser.finish();
    format.encoding = parser.encoding() == Encoding::Cp1251 ? u"windows-1251"_s : u"UTF-8"_s;
    if (going)
        return SheetRead::Ok;
    error = parser.error();
    return SheetRead::Refused;
}

// Every row as a list of texts.
class SheetRows : public RowSink
{
public:
    explicit SheetRows(Sheet& sheet) : m_sheet(sheet) {}
    bool row(SheetParser& parser, int number, int fields, QString& error) override
    {
        QStringList texts(fields);
        std::vector<QString*> targets;
        for (QString& t : texts)
            targets.push_back(&t);
        if (!parser.decodeRow(targets.data(), fields, error))
            return false;
        m_sheet.rows.append(std::move(texts));
        m_sheet.rowNumbers.append(number);
        return true;
    }

private:
    Sheet& m_sheet;
};

// Each row a question, decoded into its place in the store.
class QuestionRows : public RowSink
{
public:
    QuestionRows(QuestionStore& store, bool header) : m_store(store), m_skipFirst(header) {}

    bool row(SheetParser& parser, int number, int fields, QString& error) override
    {
        const bool first = m_first;
        m_first = false;
        if (first && (m_skipFirst || isOurHeader(parser, fields)))
            return true;
        if (fields != Columns) {
            error = rowText(number) + u": полей "_s + QString::number(fields) +
                    u", а нужно 5 (вопрос, верный ответ, ещё три ответа)"_s;
            return false;
        }
        const int n = m_count + 1;
        if (n > MaxQuest) {
            error = rowText(number) + u": вопросов больше "_s + QString::number(MaxQuest);
            return false;
        }
        auto& answers = m_store.QuestVersions[n];
        QString* const targets[Columns] = {&m_store.QuestText[n], &answers[0], &answers[1],
                                           &answers[2], &answers[3]};
        if (!parser.decodeRow(targets, Columns, error))
            return false;
        m_store.QuestReady[n] = 1;
        m_count = n;
        return true;
    }

    int count() const { return m_count; }

private:
    static bool isOurHeader(SheetParser& parser, int fields)
    {
        if (fields != Columns)
            return false;
        QString texts[Columns];
        QString* const targets[Columns] = {&texts[0], &texts[1], &texts[2], &texts[3], &texts[4]};
        QString ignored; // a header that does not decode is no header of ours
        if (!parser.decodeRow(targets, Columns, ignored))
            return false;
        const QStringList ours = sheetHeader();
        for (int i = 0; i < Columns; ++i) {
            if (foldText(texts[i]) != foldText(ours[i]))
                return false;
        }
        return true;
    }

    QuestionStore& m_store;
    bool m_skipFirst;
    bool m_first = true;
    int m_count = 0;
};

bool needsQuotes(const QString& field, QChar delimiter)
{
    if (field.isEmpty())
        return false;
    if (field.front().isSpace() || field.back().isSpace())
        return true;
    for (const QChar c : field) {
        if (c == delimiter || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

} // namespace

bool readSheet(const QByteArray& bytes, char preferred, Sheet& sheet, QString& error)
{
    sheet = Sheet();
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    SheetRows rows(sheet);
    if (readTable(input, preferred, rows, sheet, error) == SheetRead::Ok)
        return true;
    sheet.rows.clear();
    sheet.rowNumbers.clear();
    return false;
}

SheetRead readQuestions(QIODevice& input, char preferred, bool header, QuestionStore& store,
                        QString& error)
{
    store.freeAll();
    QuestionRows rows(store, header);
    Sheet format;
    const SheetRead result = readTable(input, preferred, rows, format, error);
    if (result != SheetRead::Ok) {
        store.freeAll();
        return result;
    }
    store.setCount(rows.count());
    return result;
}

QByteArray writeSheet(const QList<QStringList>& rows, char delimiter)
{
    QString out;
    const QChar d = QLatin1Char(delimiter);
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += d;
            const QString& f = row[i];
            if (needsQuotes(f, d))
                out += u'"' + QString(f).replace(u'"', u"\"\""_s) + u'"';
            else
                out += f;
        }
        out += u"\r\n"_s;
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QStringList sheetHeader()
{
    return {u"Вопрос"_s, u"Верный ответ"_s, u"Ответ 2"_s, u"Ответ 3"_s, u"Ответ 4"_s};
}

QList<QStringList> questionRows(const QuestionStore& store, bool header)
{
    QList<QStringList> rows;
    if (header)
        rows.append(sheetHeader());
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        const auto& a = store.QuestVersions[n];
        rows.append({store.QuestText[n], a[0], a[1], a[2], a[3]});
    }
    return rows;
}

} // namespace qb::tool
