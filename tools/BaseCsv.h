#pragma once

#include "base/mdlData.h"

#include <QByteArray>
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

// Reads CSV or TSV bytes: UTF-8 with or without a BOM or Windows-1251 (told
// apart by the bytes), the delimiter found among ",", ";" and tab (`preferred`
// wins a tie), quoted fields with delimiters, quotes and line breaks. Empty
// lines hold no row. Returns false with a message naming the row on malformed
// input.
bool readSheet(const QByteArray& bytes, char preferred, Sheet& sheet, QString& error);

// UTF-8 with a BOM, CR LF line ends, a field quoted when it needs it.
QByteArray writeSheet(const QList<QStringList>& rows, char delimiter);

// The column titles of an exported table.
QStringList sheetHeader();

// One row per held question in number order: question, correct answer, the
// three others; after the header when `header` is true.
QList<QStringList> questionRows(const QuestionStore& store, bool header);

// Fills an emptied store with the questions of the rows, numbered from 1. The
// first row is skipped when `header` is true or when it is the header this
// program writes. Every row must have five fields; at most MaxQuest questions.
bool questionsFromRows(const Sheet& sheet, bool header, QuestionStore& store, QString& error);

} // namespace qb::tool
