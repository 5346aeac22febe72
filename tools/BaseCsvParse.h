#pragma once

// The reading side of BaseCsv: a table cut at line ends outside quotes, the
// pieces split by libcsv on a few threads, and their rows passed on in order.

#include "tools/CsvFormat.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <vector>

namespace qb::tool::csv {

enum class Encoding
{
    Unknown, // only ASCII so far
    Utf8,
    Cp1251
};

// "строка N": a row as spreadsheets number it, in the reader's messages.
QString rowText(int row);

// Far above any field a base can hold (a line of 32767 characters).
constexpr size_t MaxFieldBytes = 1 << 20;

enum class RowKind : unsigned char
{
    Ascii,
    Utf8,  // valid UTF-8 with at least one character beyond ASCII
    Other, // no UTF-8: Windows-1251 or damaged
};

struct RawRow
{
    int line = 0; // its row number in its piece, from 1 (empty lines count)
    int fields = 0;
    size_t first = 0;              // its first field in the piece's texts
    RowKind kind = RowKind::Ascii; // when decoded
};

// The rows of one piece of a table as libcsv splits them, each field decoded
// as its row reads (ASCII, UTF-8 or else Windows-1251) while its bytes are at
// hand: a row whose kind does not fit the table is refused later anyway.
class alignas(64) RawChunk
{
public:
    // Splits `piece`, which starts at a row boundary; keeps at most `maxRows`
    // rows (-1: all), their fields decoded when `decode` is true.
    void parse(QByteArrayView piece, char delimiter, int maxRows = -1, bool decode = true);
    QString& text(const RawRow& row, int i) { return texts[row.first + size_t(i)]; }

    std::vector<RawRow> rows;
    std::vector<QString> texts; // the fields of all rows, one after another
    int lines = 0;              // rows ended, empty ones included
    bool malformed = false;     // stopped at a quote in row `lines + 1`
    bool fieldTooLong = false;  // stopped there at a field over MaxFieldBytes
    bool capped = false;        // stopped after `maxRows` rows, before a row more

private:
    static void onField(void* data, size_t len, void* self);
    static void onRowEnd(int term, void* self);
    // Field i of the row being read.
    QByteArrayView field(int i) const;
    // Appends the row's fields to `texts`; returns what they read as.
    RowKind decodeRow(int fields);

    std::vector<char> m_bytes;     // the fields of the row being read, one after another
    std::vector<size_t> m_ends;    // where each of them ends in m_bytes
    int m_lastTerm = 0;            // the terminator of the previous end of a row, 0 after data
    std::vector<char16_t> m_units; // a field decoded, before it has a text of its own
    int m_maxRows = -1;
    bool m_decode = true;
};

// Where the rows of a table go, in order.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // Row `number` (as spreadsheets count) of `chunk`, whose texts the sink may
    // take; its encoding fits the table's. False stops the reading with `error` set.
    virtual bool row(RawChunk& chunk, const RawRow& row, int number, QString& error) = 0;
};

// Reads the table on `input` block by block into `sink`: the delimiter found
// among ",", ";" and tab (`preferred` wins a tie), quoted fields with
// delimiters, quotes and line breaks; empty lines hold no row but are counted.
// UTF-8 (with or without a BOM) or Windows-1251, told apart by the bytes: the
// BOM or the first row that is not plain ASCII decides, and a later row in the
// other encoding is refused rather than read as mojibake (a row that is no
// UTF-8 in a UTF-8 table may as well be damaged). A UTF-16 table is refused by
// name. Sets the delimiter and encoding of `format`. A sink that mostly stops
// by its `rowsWanted`-th row (-1: none) lets each piece keep no more rows than
// that at first; a piece is read again whole when the sink goes on past them.
SheetRead readTable(QIODevice& input, char preferred, RowSink& sink, SheetFormat& format,
                    QString& error, int rowsWanted = -1);

} // namespace qb::tool::csv
