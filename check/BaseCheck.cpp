#include "BaseCheck.h"

#include "base/TextCodec.h"

#include <QStringList>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace qb::check {

namespace {

const char16_t* const AnswerNames[4] = {u"верный ответ", u"ответ 2", u"ответ 3", u"ответ 4"};

QString fieldName(int field)
{
    return field == 0 ? u"текст вопроса"_s : QString::fromUtf16(AnswerNames[field - 1]);
}

const QString& fieldText(const QuestionStore& store, int n, int field)
{
    return field == 0 ? store.QuestText[n] : store.QuestVersions[n][field - 1];
}

// Each UTF-16 unit in its folded form, 0 for a space or punctuation: one
// table look-up a character, for the hundred thousands of texts of a check.
const char16_t* foldTable()
{
    static const std::unique_ptr<char16_t[]> table = [] {
        std::unique_ptr<char16_t[]> t(new char16_t[65536]);
        for (int u = 0; u < 65536; ++u) {
            const QChar c{char16_t(u)};
            if (c.isSurrogate())
                t[u] = char16_t(u);
            else if (c.isSpace() || c.isPunct())
                t[u] = 0;
            else
                t[u] = c.toCaseFolded().unicode();
        }
        t[u'ё'] = u'е';
        t[u'Ё'] = u'е';
        return t;
    }();
    return table.get();
}

// What a check needs of each UTF-16 unit, from the codec's own codes.
enum UnitFlag : quint8
{
    Altered = 1,   // the writer stores something else: "?" or a space
    Space = 2,     // white space, as trimming sees it
    PairStart = 4, // a high surrogate or CR: may make one character with the next unit
};

// Printable ASCII and the Cyrillic letters from U+0410 on: the bulk of a text.
inline bool inPlainRange(char16_t u)
{
    return char16_t(u - 0x21) < 0x5E || char16_t(u - 0x410) < 0x40;
}

struct UnitTable
{
    std::unique_ptr<quint8[]> flags{new quint8[65536]};
    // The plain ranges keep their codes and are neither space nor a pair's
    // start (as in Windows-1251): they need no look-up.
    bool plainRanges = true;

    UnitTable()
    {
        for (int u = 0; u < 65536; ++u) {
            const QChar c{char16_t(u)};
            const int code = TextCodec::codeOf(c);
            quint8 f = 0;
            if ((code == '?' && c != u'?') || (code == ' ' && c != u' '))
                f |= Altered;
            if (c.isSpace())
                f |= Space;
            if (c.isHighSurrogate() || c == u'\r')
                f |= PairStart;
            flags[u] = f;
            if (f && inPlainRange(char16_t(u)))
                plainRanges = false;
        }
    }
};

const UnitTable& unitTable()
{
    static const UnitTable table;
    return table;
}

// One pass over a field: whether it is blank, the characters the writer
// encodes (a surrogate pair and CR LF make one each), and the characters it
// stores as something else, the first few of them as U+XXXX.
struct FieldScan
{
    bool blank = true;
    qsizetype encoded = 0;
    int altered = 0;
    QStringList shown;

    FieldScan() = default;
    explicit FieldScan(const QString& text) { scan(text); }

    void scan(const QString& text)
    {
        const UnitTable& table = unitTable();
        const quint8* flags = table.flags.get();
        const bool plainRanges = table.plainRanges;
        const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype n = text.size();
        encoded = n;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = s[i];
            if (plainRanges && inPlainRange(u)) {
                blank = false;
                continue;
            }
            const quint8 f = flags[u];
            if (!(f & Space))
                blank = false;
            if (!(f & Altered))
                continue;
            // Every pair's start is altered, so pairs are only looked for here.
            char32_t point = u;
            if ((f & PairStart) && i + 1 < n) {
                if (QChar::isHighSurrogate(u) && QChar::isLowSurrogate(s[i + 1])) {
                    point = QChar::surrogateToUcs4(u, s[++i]);
                    --encoded;
                } else if (u == u'\r' && s[i + 1] == u'\n') {
                    ++i;
                    --encoded;
                }
            }
            if (++altered <= 3)
                shown +=
                    u"U+"_s + QString::number(uint(point), 16).toUpper().rightJustified(4, u'0');
        }
    }
};

struct InfoName
{
    InfoField field;
    qsizetype keyLength; // "    Author=" and the like
    const char16_t* caption;
};
const InfoName InfoNames[] = {
    {Author, 11, u"Автор"},
    {Compositor, 15, u"Наборщик"},
    {Description, 16, u"Описание"},
    {Year, 9, u"Год"},
    {Site, 9, u"Сайт"},
};

QString charsetMessage(const QString& where, const FieldScan& scan)
{
    QString list = scan.shown.join(u", "_s);
    if (scan.altered > scan.shown.size())
        list += u" и ещё "_s + QString::number(scan.altered - scan.shown.size());
    return where +
           u": символы без кода в Windows-1251 или управляющие (при записи станут «?» "
           u"или пробелом): "_s +
           list;
}

QString tooLongMessage(const QString& where, qsizetype length)
{
    return where + u": строка в файле выйдет длиной "_s + QString::number(length) +
           u" знаков, больше "_s + QString::number(MaxTextLength);
}

} // namespace

QString kindName(Finding::Kind kind)
{
    static const char16_t* const names[] = {u"repeat", u"answers", u"empty",     u"charset",
                                            u"length", u"count",   u"unreadable"};
    return QString::fromUtf16(names[kind]);
}

void foldInto(QString& out, const QString& text)
{
    const char16_t* table = foldTable();
    out.resize(text.size());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = dst;
    bool gap = false;
    for (const QChar c : text) {
        const char16_t f = table[c.unicode()];
        if (f == 0) {
            gap = true;
            continue;
        }
        if (gap && dst != begin)
            *dst++ = u' ';
        gap = false;
        *dst++ = f;
    }
    out.truncate(dst - begin);
}

QString foldText(const QString& text)
{
    QString out;
    foldInto(out, text);
    return out;
}

void BaseChecker::check(const QuestionStore& store)
{
    int held = 0;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        ++held;
        checkQuestion(store, n);
    }
    if (store.QuestText[0] != QString::number(held)) {
        m_findings.push_back({Finding::Count,
                              {m_bases, 0},
                              u"счётчик вопросов «"_s + store.QuestText[0] +
                                  u"» не совпадает с числом вопросов в базе: "_s +
                                  QString::number(held),
                              {}});
    }
    checkInformation(store);
    m_questions += held;
    ++m_bases;
}

void BaseChecker::checkQuestion(const QuestionStore& store, int n)
{
    const Place here{m_bases, n};
    std::array<FieldScan, 5> scans;
    for (int f = 0; f < 5; ++f)
        scans[f].scan(fieldText(store, n, f));
    for (int f = 0; f < 5; ++f) {
        if (scans[f].blank)
            m_findings.push_back({Finding::Empty, here, u"пустой "_s + fieldName(f), {}});
    }

    std::array<QString, 4>& answers = m_answers;
    for (int a = 0; a < 4; ++a)
        foldInto(answers[a], store.QuestVersions[n][a]);
    for (int a = 0; a < 4; ++a) {
        if (answers[a].isEmpty())
            continue;
        QStringList same{fieldName(a + 1)};
        bool seenBefore = false;
        for (int b = 0; b < 4; ++b) {
            if (b != a && answers[b] == answers[a]) {
                seenBefore = seenBefore || b < a;
                same += fieldName(b + 1);
            }
        }
        // One finding per group of equal answers, at its first member.
        if (same.size() > 1 && !seenBefore)
            m_findings.push_back(
                {Finding::Answers, here, u"совпадают ответы: "_s + same.join(u", "_s), {}});
    }

    for (int f = 0; f < 5; ++f) {
        if (scans[f].altered > 0)
            m_findings.push_back(
                {Finding::Charset, here, charsetMessage(fieldName(f), scans[f]), {}});
    }
    // A questions line: four spaces, the five markers and the encoded texts.
    qsizetype length = 4 + 5;
    for (int f = 0; f < 5; ++f)
        length += scans[f].encoded * (f == 0 ? Parts::QuestText : Parts::Answer);
    if (length > MaxTextLength)
        m_findings.push_back({Finding::Length, here, tooLongMessage(u"вопрос"_s, length), {}});

    QString key = foldText(store.QuestText[n]);
    if (!key.isEmpty())
        m_texts[std::move(key)].append(here);
}

void BaseChecker::checkInformation(const QuestionStore& store)
{
    const Place base{m_bases, 0};
    for (const InfoName& info : InfoNames) {
        const FieldScan scan(store.BaseInformation[info.field]);
        const QString where = u"сведения, поле «"_s + QString::fromUtf16(info.caption) + u'»';
        if (scan.altered > 0)
            m_findings.push_back({Finding::Charset, base, charsetMessage(where, scan), {}});
        const qsizetype length = info.keyLength + scan.encoded * Parts::Information;
        if (length > MaxTextLength)
            m_findings.push_back({Finding::Length, base, tooLongMessage(where, length), {}});
    }
}

std::vector<Finding> BaseChecker::finish()
{
    std::vector<Finding> all = std::move(m_findings);
    m_findings.clear();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QList<Place>& places = it.value();
        if (places.size() < 2)
            continue;
        // One finding per text: each place is named once, so the output grows
        // with the copies, not with their square.
        all.push_back({Finding::Repeat, places.first(), u"вопрос повторяется"_s, places.mid(1)});
    }
    std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) {
        if (a.place.file != b.place.file)
            return a.place.file < b.place.file;
        if (a.place.number != b.place.number)
            return a.place.number < b.place.number;
        return a.kind < b.kind;
    });
    return all;
}

} // namespace qb::check
