#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace qb {

// A question as the clipboard carries it: the text, the correct answer, then
// the three others.
using QuestionRow = std::array<QString, 5>;

// The clipboard type of questions copied from one base for another.
inline constexpr char QuestionRowsMime[] = "application/x-qbedit-questions";

// The rows as the program's own clipboard type (JSON) and as tab-separated
// text, as spreadsheets exchange rows: a cell with a tab, a line break or a
// quote is quoted, its quotes doubled.
QByteArray questionRowsData(const QList<QuestionRow>& rows);
QString questionRowsText(const QList<QuestionRow>& rows);

// Rows back from either form. Empty lines hold no row; every other row has
// five cells, each of at most MaxTextLength characters. On anything else
// nothing is returned and `error` says which row is wrong.
std::optional<QList<QuestionRow>> questionRowsFromData(const QByteArray& data, QString& error);
std::optional<QList<QuestionRow>> questionRowsFromText(const QString& text, QString& error);

} // namespace qb
