#pragma once

#include "base/mdlData.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

namespace qb::tool {

// A table of text fields as spreadsheet programs exchange it (RFC 4180).
struct Sheet
{
    QList<QStringList> rows;
    QList<int> rowNumbers; // each row's number as spreadsheets count (empty lines too)
    char delimiter = ',';
    QString encoding; // "UTF-8" or "windows-1251"
};

// Reads CSV or TSV bytes: the delimiter found among ",", ";" and tab
// (`preferred` wins a tie), quoted fields with delimiters, quotes and line
// breaks. Empty lines hold no row. UTF-8 (with or without a BOM) or
// Windows-1251, told apart by the bytes: the BOM or the first row that is not
// plain ASCII decides, and a later row in the other encoding is refused rather
// than read as mojibake (a row that is no UTF-8 in a UTF-8 table may as well
// be damaged). A UTF-16 table is refused by name. Returns false with a message
// naming the row on malformed input.
bool readSheet(const QByteArray& bytes, char preferred, Sheet& sheet, QString& error);

enum class SheetRead
{
    Ok,
    Refused,   // malformed or not a table of questions: `error` says why
    ReadFailed // the device failed; its error says why
};

// Fills an emptied store with the questions of a table read from `input` as
// readSheet reads it, numbered from 1, each field decoded straight into its
// place. The first row is skipped when `header` is true or when it is the
// header this program writes. A row of empty fields is passed over, its
// number added to `emptyRows`. A table whose text reads as UTF-8 or
// Windows-1251 taken for Windows-1252 or Latin-1 and saved again is refused.
// Every other row must have five fields; reading stops
// at the first row past MaxQuest questions, so memory stays bound by the
// questions kept, whatever the size of the input.
SheetRead readQuestions(QIODevice& input, char preferred, bool header, QuestionStore& store,
                        QString& error, QList<int>* emptyRows = nullptr);

// UTF-8 with a BOM, CR LF line ends, a field quoted when it needs it.
QByteArray writeSheet(const QList<QStringList>& rows, char delimiter);

// The column titles of an exported table.
QStringList sheetHeader();

// One row per held question in number order: question, correct answer, the
// three others; after the header when `header` is true.
QList<QStringList> questionRows(const QuestionStore& store, bool header);

} // namespace qb::tool
