#include "BaseCsv.h"

#include "BaseCheck.h"

#include "base/TextCodec.h"

#include <QStringDecoder>

#include <csv.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

constexpr int Columns = 5;
constexpr char Delimiters[] = {',', ';', '\t'};

QString rowText(int row)
{
    return u"строка "_s + QString::number(row);
}

// Rows of raw fields from libcsv, each with its row number as spreadsheet
// programs count rows: an empty line is a row (holding nothing), a line break
// inside quotes is not.
struct RawSheet
{
    QList<QList<QByteArray>> rows;
    QList<int> rowNumbers;
    QList<QByteArray> current;
    int row = 1;          // number of the row being read
    int lastTerm = 0;     // the terminator of the previous end of a row, 0 after data
    qsizetype limit = -1; // stop collecting after this many rows (delimiter probes)

    static void field(void* data, size_t len, void* self)
    {
        auto* s = static_cast<RawSheet*>(self);
        s->current.append(QByteArray(static_cast<const char*>(data), qsizetype(len)));
        s->lastTerm = 0;
    }

    static void rowEnd(int term, void* self)
    {
        auto* s = static_cast<RawSheet*>(self);
        // Every unquoted CR and LF ends a row here: CR LF is one line end.
        const bool secondHalf = term == '\n' && s->lastTerm == '\r' && s->current.isEmpty();
        s->lastTerm = term;
        if (secondHalf)
            return;
        if (!s->current.isEmpty() && (s->limit < 0 || s->rows.size() < s->limit)) {
            s->rows.append(s->current);
            s->rowNumbers.append(s->row);
        }
        s->current.clear();
        ++s->row;
    }
};

int noSpace(unsigned char)
{
    return 0; // spaces around a field are part of it
}

// Parses `bytes` with `delimiter`; on malformed input returns false and sets
// `badRow` to the number of the broken row.
bool parse(const QByteArray& bytes, char delimiter, RawSheet& out, int& badRow)
{
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
        return false;
    csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
    csv_set_space_func(&parser, noSpace);
    const auto guard = std::unique_ptr<csv_parser, void (*)(csv_parser*)>(&parser, csv_free);
    const size_t parsed = csv_parse(&parser, bytes.constData(), size_t(bytes.size()),
                                    RawSheet::field, RawSheet::rowEnd, &out);
    const bool ok = parsed == size_t(bytes.size()) &&
                    csv_fini(&parser, RawSheet::field, RawSheet::rowEnd, &out) == 0;
    if (!ok)
        badRow = out.row;
    return ok;
}

// The delimiter that gives the first rows five fields most often.
char detectDelimiter(const QByteArray& bytes, char preferred)
{
    constexpr qsizetype Probe = 64 * 1024;
    const QByteArray head = bytes.left(Probe);
    char best = preferred;
    int bestScore = -1;
    for (const char d : {preferred, Delimiters[0], Delimiters[1], Delimiters[2]}) {
        RawSheet probe;
        probe.limit = 20;
        int bad = 0;
        parse(head, d, probe, bad); // a probe may cut a quoted field
        int score = 0;
        for (const auto& row : probe.rows)
            score += row.size() == Columns ? 2 : (row.size() > 1 ? 1 : 0);
        if (score > bestScore) {
            best = d;
            bestScore = score;
        }
    }
    return best;
}

// UTF-8 unless the bytes are not UTF-8 and hold no more valid multi-byte
// sequences than stray high bytes: then Windows-1251, whose Cyrillic letters
// almost never form UTF-8 sequences.
bool looksLikeUtf8(const QByteArray& bytes)
{
    int valid = 0;
    int invalid = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        const int more = b >= 0xC2 && b <= 0xDF
                             ? 1
                             : (b >= 0xE0 && b <= 0xEF ? 2 : (b >= 0xF0 && b <= 0xF4 ? 3 : -1));
        bool ok = more > 0 && i + more < n + 1;
        for (int k = 1; ok && k <= more; ++k)
            ok = i + k < n && (p[i + k] & 0xC0) == 0x80;
        if (ok) {
            ++valid;
            i += more + 1;
        } else {
            ++invalid;
            ++i;
        }
    }
    return invalid == 0 || valid > invalid;
}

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

bool readSheet(const QByteArray& input, char preferred, Sheet& sheet, QString& error)
{
    sheet = Sheet();
    static const QByteArray Bom("\xEF\xBB\xBF");
    const bool bom = input.startsWith(Bom);
    const QByteArray bytes = bom ? input.mid(Bom.size()) : input;
    const bool utf8 = bom || looksLikeUtf8(bytes);
    sheet.encoding = utf8 ? u"UTF-8"_s : u"windows-1251"_s;
    sheet.delimiter = detectDelimiter(bytes, preferred);

    RawSheet raw;
    int badRow = 0;
    if (!parse(bytes, sheet.delimiter, raw, badRow)) {
        error = rowText(badRow) + u": незакрытая или лишняя кавычка"_s;
        return false;
    }
    sheet.rowNumbers = raw.rowNumbers;
    sheet.rows.reserve(raw.rows.size());
    for (qsizetype r = 0; r < raw.rows.size(); ++r) {
        QStringList fields;
        fields.reserve(raw.rows[r].size());
        for (const QByteArray& f : raw.rows[r]) {
            if (!utf8) {
                fields.append(TextCodec::fromCp1251(f));
                continue;
            }
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = decoder.decode(f);
            if (decoder.hasError()) {
                error = rowText(raw.rowNumbers[r]) + u": текст не в кодировке UTF-8"_s;
                return false;
            }
            fields.append(std::move(text));
        }
        sheet.rows.append(std::move(fields));
    }
    return true;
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

bool questionsFromRows(const Sheet& sheet, bool header, QuestionStore& store, QString& error)
{
    store.freeAll();
    qsizetype first = 0;
    if (!sheet.rows.isEmpty()) {
        QStringList folded;
        for (const QString& f : sheet.rows.front())
            folded.append(foldText(f));
        QStringList ours;
        for (const QString& f : sheetHeader())
            ours.append(foldText(f));
        if (header || folded == ours)
            first = 1;
    }
    for (qsizetype r = first; r < sheet.rows.size(); ++r) {
        const QStringList& row = sheet.rows[r];
        const int line = sheet.rowNumbers[r]; // as the spreadsheet numbers it
        if (row.size() != Columns) {
            error = rowText(line) + u": полей "_s + QString::number(row.size()) +
                    u", а нужно 5 (вопрос, верный ответ, ещё три ответа)"_s;
            store.freeAll();
            return false;
        }
        const int n = int(r - first) + 1;
        if (n > MaxQuest) {
            error = rowText(line) + u": вопросов больше "_s + QString::number(MaxQuest);
            store.freeAll();
            return false;
        }
        store.QuestText[n] = row[0];
        for (int a = 0; a < 4; ++a)
            store.QuestVersions[n][a] = row[a + 1];
        store.QuestReady[n] = 1;
    }
    store.setCount(int(sheet.rows.size() - first));
    return true;
}

} // namespace qb::tool
