#pragma once

#include "base/mdlData.h"
#include "tools/CsvFormat.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

namespace qb::tool {

// Fills an emptied store with the questions of a CSV or TSV table read from
// `input` (RFC 4180, as spreadsheet programs exchange it), numbered from 1,
// each field decoded straight into its place. The table is read as
// csv::readTable reads it: the delimiter found among ",", ";" and tab
// (`preferred` wins a tie), UTF-8 or Windows-1251, a message naming the row
// on malformed input. The first row is skipped when `header` is true or when
// it is the header this program writes. A row of empty fields is passed over
// and counted in `emptyRows`. A table whose text reads as UTF-8 or
// Windows-1251 taken for Windows-1252 or Latin-1 and saved again is refused.
// Every other row must have five fields; reading stops
// at the first row past MaxQuest questions, so memory stays bound by the
// questions kept, whatever the size of the input.
// The rows of empty fields a reading passed over: how many, and the numbers of
// the first few, so that a table of nothing but such rows costs no memory.
struct SkippedRows
{
    static constexpr qsizetype Kept = 10;
    int count = 0;
    QList<int> first; // at most Kept
};

SheetRead readQuestions(QIODevice& input, char preferred, bool header, QuestionStore& store,
                        QString& error, SkippedRows* emptyRows = nullptr);

// UTF-8 with a BOM, CR LF line ends, a field quoted when it needs it.
QByteArray writeSheet(const QList<QStringList>& rows, char delimiter);

// The column titles of an exported table.
QStringList sheetHeader();

// One row per held question in number order: question, correct answer, the
// three others; after the header when `header` is true.
QList<QStringList> questionRows(const QuestionStore& store, bool header);

} // namespace qb::tool
