/*
 * Turns a CSV or TSV table into questions in a store, and a store back into such a table. For
 * reading, csv::readTable parses the input and hands its rows in order to a sink, which fills the
 * store's slots from 1 and gathers figures on garbled text. Whether the whole table was misread
 * can be told only from those figures, so that check follows the reading, and any result but Ok
 * leaves the store emptied. For writing, questionRows makes the rows and writeSheet turns them
 * into bytes.
 */
#include "BaseCsv.h"

#include "BaseCheck.h"
#include "BaseCsvParse.h"
#include "Mojibake.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace qb::tool {

using csv::RawChunk;
using csv::RawRow;
using csv::rowText;

namespace {

// The message for a wrong field count spells this number out in words of its own, so the two
// change together.
constexpr int Columns = 5;

// Each row a question, its decoded fields moved into their places in the store.
class QuestionRows : public csv::RowSink
{
public:
    QuestionRows(QuestionStore& store, bool header) : m_store(store), m_skipFirst(header) {}

    bool row(RawChunk& chunk, const RawRow& row, int number, QString& error) override
    {
        // Comes before the header and field count checks: blank rows above a header don't use up
        // its place as first row, and a row like ";;" isn't refused for having three fields.
        if (isEmptyRow(chunk, row)) {
            if (++m_emptyRows.count <= SkippedRows::Kept)
                m_emptyRows.first.append(number);
            return true;
        }
        const bool first = m_first;
        m_first = false;
        // A header announced by the caller is skipped before its fields are counted, so it may
        // have any number of columns.
        if (first && (m_skipFirst || isOurHeader(chunk, row)))
            return true;
        if (row.fields != Columns) {
            error = rowText(number) + u": полей "_s + QString::number(row.fields) +
                    u", а нужно 5 (вопрос, верный ответ, ещё три ответа)"_s;
            return false;
        }
        // Tested before the count goes up, so n below stays within 1 to MaxQuest. Empty rows after
        // the last question have already returned and don't trip it.
        if (m_count == MaxQuest) {
            error = rowText(number) + u": вопросов больше "_s + QString::number(MaxQuest);
            return false;
        }
        const int n = ++m_count;
        // Moving empties the chunk's texts, so the empty-row and header checks must have read them
        // by now; judge() reads the store's copies.
        m_store.QuestText[n] = std::move(chunk.text(row, 0));
        for (int a = 0; a < 4; ++a)
            m_store.QuestVersions[n][a] = std::move(chunk.text(row, a + 1));
        m_store.QuestReady[n] = 1;
        // A row the reader found plain ASCII holds no text to judge.
        if (row.kind != csv::RowKind::Ascii) {
            judge(m_store.QuestText[n], number);
            for (const QString& answer : m_store.QuestVersions[n])
                judge(answer, number);
        }
        return true;
    }

    int count() const { return m_count; }
    const SkippedRows& emptyRows() const { return m_emptyRows; }

    // A table most of whose non-ASCII fields read as text taken in the wrong
    // character set was saved that way: its import would keep the garbage.
    bool misread(QString& error) const
    {
        const int wrong = m_misreadFields[0] + m_misreadFields[1];
        // Exactly half is still accepted: of 10 non-ASCII fields, 5 misread ones pass and 6 refuse
        // the table.
        if (wrong == 0 || wrong * 2 <= m_nonAsciiFields)
            return false;
        const bool utf8 = m_example.how == Misread::Utf8;
        // Cut at a space, where no character of the wrong reading is split.
        QString example = m_example.text;
        // Searching back from index 30 leaves at most 30 characters; a long text with no space
        // there stays whole.
        if (const qsizetype space = example.lastIndexOf(u' ', 30); example.size() > 30 && space > 0)
            example.truncate(space);
        error =
            rowText(m_example.row) + u": текст похож на "_s +
            (utf8 ? u"UTF-8"_s : u"Windows-1251"_s) +
            u", прочитанный как Windows-1252 или Latin-1 («"_s + example + u"» вместо «"_s +
            undoMisread(example, m_example.how) + u"»), в "_s + QString::number(wrong) +
            u" полях из "_s + QString::number(m_nonAsciiFields) +
            u" с буквами не из ASCII. Откройте исходный файл в программе таблиц с кодировкой "_s +
            (utf8 ? u"UTF-8"_s : u"Windows-1251"_s) +
            u" и сохраните его в CSV UTF-8; ничего не записано"_s;
        return true;
    }

private:
    struct Example
    {
        int row = 0;
        QString text;
        Misread how = Misread::No;
    };

    void judge(const QString& text, int number)
    {
        bool plain = true;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                plain = false;
                break;
            }
        }
        // A row with Cyrillic may still have plain fields such as "1945"; counting them would
        // dilute the share misread() works out.
        if (plain)
            return;
        ++m_nonAsciiFields;
        const Misread how = misreadOf(text);
        if (how == Misread::No)
            return;
        ++m_misreadFields[how == Misread::Utf8 ? 0 : 1];
        // Only the first misread field is kept for the message; Misread::No marks the example as
        // not yet taken.
        if (m_example.how == Misread::No)
            m_example = {number, text, how};
    }

    static bool isEmptyRow(RawChunk& chunk, const RawRow& row)
    {
        for (int i = 0; i < row.fields; ++i) {
            if (!chunk.text(row, i).trimmed().isEmpty())
                return false;
        }
        return true;
    }

    static bool isOurHeader(RawChunk& chunk, const RawRow& row)
    {
        if (row.fields != Columns)
            return false;
        const QStringList ours = sheetHeader();
        for (int i = 0; i < Columns; ++i) {
            if (foldText(chunk.text(row, i)) != foldText(ours[i]))
                return false;
        }
        return true;
    }

    QuestionStore& m_store;
    bool m_skipFirst;
    bool m_first = true;
    int m_count = 0;
    SkippedRows m_emptyRows;
    int m_nonAsciiFields = 0;
    int m_misreadFields[2] = {0, 0}; // UTF-8, Windows-1251
    Example m_example;
};

bool needsQuotes(const QString& field, QChar delimiter)
{
    // front() and back() need a non-empty string.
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

SheetRead readQuestions(QIODevice& input, char preferred, bool header, QuestionStore& store,
                        QString& error, SkippedRows* emptyRows)
{
    // Slots are filled while reading, but the count is set only after success. On failure
    // emptyRows is left untouched, and after ReadFailed so is error.
    store.freeAll();
    QuestionRows rows(store, header);
    SheetFormat format;
    // A header, the questions and the one too many.
    SheetRead result = csv::readTable(input, preferred, rows, format, error, MaxQuest + 2);
    if (result == SheetRead::Ok && rows.misread(error))
        result = SheetRead::Refused;
    if (result != SheetRead::Ok) {
        store.freeAll();
        return result;
    }
    store.setCount(rows.count());
    if (emptyRows)
        *emptyRows = rows.emptyRows();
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
            // Inner quotes are doubled: say "hi" is written as "say ""hi""". The copy is needed
            // because replace() changes the string in place.
            if (needsQuotes(f, d))
                out += u'"' + QString(f).replace(u'"', u"\"\""_s) + u'"';
            else
                out += f;
        }
        out += u"\r\n"_s;
    }
    // With the BOM, readTable takes the table as UTF-8 from its first row on.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// isOurHeader compares against these titles: after a change, tables exported earlier would have
// their header row imported as a question.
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
        // Gaps close up: if slot 2 isn't ready, question 3 follows question 1 and gets number 2
        // when read back.
        if (!store.isReady(n))
            continue;
        const auto& a = store.QuestVersions[n];
        rows.append({store.QuestText[n], a[0], a[1], a[2], a[3]});
    }
    return rows;
}

} // namespace qb::tool
