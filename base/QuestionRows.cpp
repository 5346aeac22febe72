/*
 * Turns question rows into clipboard JSON or tab-separated text and parses both back. Both parsers
 * gather a row's cells as strings and pass them to toRow(), the one place where the cell count and
 * lengths are checked, and both stop at the first bad row with `error` set, giving up the rows
 * before it. The text parser goes character by character and undoes the quoting of cellText().
 */
#include "QuestionRows.h"

#include "TextCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace qb {

namespace {

QString rowError(qsizetype row, const QString& what)
{
    return u"строка "_s + QString::number(row) + u": "_s + what;
}

// The cells checked, or why the row is refused.
std::optional<QuestionRow> toRow(const QStringList& cells, qsizetype row, QString& error)
{
    if (cells.size() != 5) {
        error = rowError(row, u"нужно пять ячеек (вопрос, верный ответ и три других), а их "_s +
                                  QString::number(cells.size()));
        return std::nullopt;
    }
    QuestionRow out;
    for (int i = 0; i < 5; ++i) {
        if (cells[i].size() > MaxTextLength) {
            error = rowError(row,
                             u"текст длиннее "_s + QString::number(MaxTextLength) + u" символов"_s);
            return std::nullopt;
        }
        out[std::size_t(i)] = cells[i];
    }
    return out;
}

// A quote further inside a cell needs no quoting, as the parser takes one as special only at a
// cell's start: a"b stays as it is, while "a becomes """a".
QString cellText(const QString& cell)
{
    if (!cell.contains(u'\t') && !cell.contains(u'\n') && !cell.contains(u'\r') &&
        !cell.startsWith(u'"'))
        return cell;
    QString quoted = cell;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace

QByteArray questionRowsData(const QList<QuestionRow>& rows)
{
    QJsonArray list;
    for (const QuestionRow& row : rows) {
        QJsonArray cells;
        for (const QString& cell : row)
            cells.append(cell);
        list.append(cells);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QString questionRowsText(const QList<QuestionRow>& rows)
{
    QString text;
    for (const QuestionRow& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << cellText(cell);
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

std::optional<QList<QuestionRow>> questionRowsFromData(const QByteArray& data, QString& error)
{
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isArray()) {
        error = u"вопросы в буфере обмена повреждены"_s;
        return std::nullopt;
    }
    QList<QuestionRow> rows;
    const QJsonArray list = doc.array();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QStringList cells;
        // An element that is no array reads as an empty one, so toRow() refuses it for having 0
        // cells.
        for (const QJsonValue& cell : list[i].toArray()) {
            if (!cell.isString()) {
                error = rowError(i + 1, u"ячейка не текст"_s);
                return std::nullopt;
            }
            cells << cell.toString();
        }
        const auto row = toRow(cells, i + 1, error);
        if (!row)
            return std::nullopt;
        rows << *row;
    }
    return rows;
}

std::optional<QList<QuestionRow>> questionRowsFromText(const QString& text, QString& error)
{
    QList<QuestionRow> rows;
    QStringList cells;
    QString cell;
    // `line` is where the parser stands, `rowLine` where the current row began: errors name the
    // latter, since a quoted cell may span several lines.
    qsizetype line = 1, rowLine = 1;
    bool quoted = false, wasQuoted = false;
    const auto endRow = [&]() -> bool {
        cells << cell;
        cell.clear();
        wasQuoted = false;
        // Only a line with a single empty cell is skipped; a lone tab makes two empty cells, and
        // that row is refused.
        const bool empty = cells.size() == 1 && cells[0].isEmpty();
        if (!empty) {
            const auto row = toRow(cells, rowLine, error);
            if (!row)
                return false;
            rows << *row;
        }
        cells.clear();
        rowLine = line;
        return true;
    };
    // A text saved with a byte order mark starts with one.
    const qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // "a""b" is read as a"b: the first quote of a doubled pair finds the second, both are
            // used up and the cell goes on.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // A CR LF pair inside quotes counts as one line, by its LF, and both characters
                // stay in the cell.
                if (c == u'\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == u'"' && cell.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == u'\t') {
            cells << cell;
            cell.clear();
            wasQuoted = false;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // Counted before endRow(), which takes `line` as the start of the next row.
            ++line;
            if (!endRow())
                return std::nullopt;
        } else {
            cell += c;
        }
    }
    if (quoted) {
        error = rowError(rowLine, u"кавычка не закрыта"_s);
        return std::nullopt;
    }
    // The last row may lack a line break; after a final break both are empty and no row is added.
    if ((!cell.isEmpty() || !cells.isEmpty()) && !endRow())
        return std::nullopt;
    return rows;
}

} // namespace qb
