#include "BaseCsv.h"

#include "BaseCheck.h"
#include "BaseCsvParse.h"

#include <QBuffer>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace qb::tool {

using csv::Encoding;
using csv::RawChunk;
using csv::RawRow;

namespace {

constexpr int Columns = 5;

QString rowText(int row)
{
    return u"строка "_s + QString::number(row);
}

// Every row as a list of texts.
class SheetRows : public csv::RowSink
{
public:
    explicit SheetRows(Sheet& sheet) : m_sheet(sheet) {}
    bool row(const RawChunk& chunk, const RawRow& row, int number, Encoding encoding,
             QString&) override
    {
        QStringList texts;
        texts.reserve(row.fields);
        for (int i = 0; i < row.fields; ++i)
            texts.append(csv::decodeField(chunk.field(row, i), row.kind, encoding));
        m_sheet.rows.append(std::move(texts));
        m_sheet.rowNumbers.append(number);
        return true;
    }

private:
    Sheet& m_sheet;
};

// Each row a question, its fields decoded straight into their places in the
// store, a block's rows on a few threads at once.
class QuestionRows : public csv::RowSink
{
public:
    QuestionRows(QuestionStore& store, bool header) : m_store(store), m_skipFirst(header) {}

    bool row(const RawChunk& chunk, const RawRow& row, int number, Encoding encoding,
             QString& error) override
    {
        const bool first = m_first;
        m_first = false;
        if (first && (m_skipFirst || isOurHeader(chunk, row, encoding)))
            return true;
        if (row.fields != Columns) {
            error = rowText(number) + u": полей "_s + QString::number(row.fields) +
                    u", а нужно 5 (вопрос, верный ответ, ещё три ответа)"_s;
            return false;
        }
        if (m_count == MaxQuest) {
            error = rowText(number) + u": вопросов больше "_s + QString::number(MaxQuest);
            return false;
        }
        m_pending.push_back({&chunk, &row, ++m_count});
        return true;
    }

    void blockDone(Encoding encoding) override
    {
        constexpr qsizetype RowsPerThread = 2000;
        const int threads = csv::threadsFor(qsizetype(m_pending.size()), RowsPerThread);
        const size_t slice = (m_pending.size() + size_t(threads) - 1) / size_t(threads);
        csv::runParallel(threads, [&](int t) {
            const size_t end = std::min(m_pending.size(), (size_t(t) + 1) * slice);
            for (size_t i = size_t(t) * slice; i < end; ++i)
                decode(m_pending[i], encoding);
        });
        m_pending.clear();
    }

    int count() const { return m_count; }

private:
    struct Pending
    {
        const RawChunk* chunk;
        const RawRow* row;
        int n;
    };

    void decode(const Pending& p, Encoding encoding)
    {
        auto& answers = m_store.QuestVersions[p.n];
        QString* const targets[Columns] = {&m_store.QuestText[p.n], &answers[0], &answers[1],
                                           &answers[2], &answers[3]};
        for (int f = 0; f < Columns; ++f)
            *targets[f] = csv::decodeField(p.chunk->field(*p.row, f), p.row->kind, encoding);
        m_store.QuestReady[p.n] = 1;
    }

    static bool isOurHeader(const RawChunk& chunk, const RawRow& row, Encoding encoding)
    {
        if (row.fields != Columns)
            return false;
        const QStringList ours = sheetHeader();
        for (int i = 0; i < Columns; ++i) {
            if (foldText(csv::decodeField(chunk.field(row, i), row.kind, encoding)) !=
                foldText(ours[i]))
                return false;
        }
        return true;
    }

    QuestionStore& m_store;
    bool m_skipFirst;
    bool m_first = true;
    int m_count = 0;
    std::vector<Pending> m_pending; // rows of the block, to decode once it is read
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
    if (csv::readTable(input, preferred, rows, sheet, error) == SheetRead::Ok)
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
    const SheetRead result = csv::readTable(input, preferred, rows, format, error);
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
