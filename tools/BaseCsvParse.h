#pragma once

// The reading side of BaseCsv: a table cut at line ends outside quotes, the
// pieces split by libcsv on a few threads, and their rows passed on in order.

#include "BaseCsv.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>
#include <vector>

namespace qb::tool::csv {

enum class Encoding
{
    Unknown, // only ASCII so far
    Utf8,
    Cp1251
};

enum class RowKind : unsigned char
{
    Ascii,
    Utf8,  // valid UTF-8 with at least one character beyond ASCII
    Other, // no UTF-8: Windows-1251 or damaged
};

struct RawRow
{
    int line = 0;       // its row number in its piece, from 1 (empty lines count)
    int fields = 0;
    size_t firstEnd = 0; // its first field's entry in the piece's field ends
    RowKind kind = RowKind::Ascii;
};

// The rows of one piece of a table as libcsv splits them, their bytes kept.
class RawChunk
{
public:
    // Splits `piece`, which starts at a row boundary; keeps at most `maxRows`
    // rows (-1: all).
    void parse(QByteArrayView piece, char delimiter, int maxRows = -1);
    QByteArrayView field(const RawRow& row, int i) const;

    std::vector<RawRow> rows;
    int lines = 0;          // rows ended, empty ones included
    bool malformed = false; // stopped at a quote in row `lines + 1`

private:
    static void onField(void* data, size_t len, void* self);
    static void onRowEnd(int term, void* self);

    std::vector<char> m_bytes;  // the fields' bytes one after another
    std::vector<size_t> m_ends; // where each field ends in m_bytes
    size_t m_rowFirst = 0;      // the first field end of the row being read
    int m_lastTerm = 0;         // the terminator of the previous end of a row, 0 after data
    int m_maxRows = -1;
};

// A field of a row of `kind` in a table of `encoding`.
QString decodeField(QByteArrayView bytes, RowKind kind, Encoding encoding);

// Where the rows of a table go, in order.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // Row `number` (as spreadsheets count); its encoding fits the table's.
    // False stops the reading with `error` set.
    virtual bool row(const RawChunk& chunk, const RawRow& row, int number, Encoding encoding,
                     QString& error) = 0;
    // The rows passed since the last call are still held, and taken as read.
    virtual void blockDone(Encoding encoding) { Q_UNUSED(encoding); }
};

// Reads the table on `input` block by block into `sink`: the delimiter found
// among ",", ";" and tab (`preferred` wins a tie), the encoding settled by a
// BOM or the first row beyond ASCII. Sets the delimiter and encoding of `format`.
SheetRead readTable(QIODevice& input, char preferred, RowSink& sink, Sheet& format,
                    QString& error);

// Runs task(0) … task(count - 1) at once, the caller's thread taking task 0;
// rethrows what a task threw.
void runParallel(int count, const std::function<void(int)>& task);

// Threads worth giving a job of `items` when each wants about `perThread`.
int threadsFor(qsizetype items, qsizetype perThread);

} // namespace qb::tool::csv
