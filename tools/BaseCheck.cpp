/*
 * Looks through question bases for repeated questions, equal answers, empty fields, characters
 * that saving would change, overlong lines and a wrong question count. BaseChecker::check() takes
 * one store at a time, adding findings and the folded question texts to the checker's state under
 * the index of that base. finish() comes after the last store, because repeats can only be told
 * once all texts are gathered; it returns the findings sorted by place. charsetFindings() runs the
 * character check alone on a single store and keeps no state.
 */
#include "BaseCheck.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

const char16_t* const AnswerNames[4] = {u"верный ответ", u"ответ 2", u"ответ 3", u"ответ 4"};

// Fields are numbered 0 for the question text and 1 to 4 for the answers, hence the field - 1 here
// and in fieldText.
QString fieldName(int field)
{
    return field == 0 ? u"текст вопроса"_s : QString::fromUtf16(AnswerNames[field - 1]);
}

// The reference points into the store, so it must not outlive the store or a change to that text.
const QString& fieldText(const QuestionStore& store, int n, int field)
{
    return field == 0 ? store.QuestText[n] : store.QuestVersions[n][field - 1];
}

// Each UTF-16 unit in its folded form, 0 for a space or punctuation: one
// table look-up a character, for the hundred thousands of texts of a check.
const char16_t* foldTable()
{
    // Built on the first call and shared by all later ones; the language makes this initialisation
    // thread-safe.
    static const std::unique_ptr<char16_t[]> table = [] {
        std::unique_ptr<char16_t[]> t(new char16_t[65536]);
        for (int u = 0; u < 65536; ++u) {
            const QChar c{char16_t(u)};
            // Half of a surrogate pair has no case or class of its own, so it is kept as it is and
            // characters outside the basic plane still compare exactly.
            if (c.isSurrogate())
                t[u] = char16_t(u);
            else if (c.isSpace() || c.isPunct())
                t[u] = 0;
            else
                t[u] = c.toCaseFolded().unicode();
        }
        // Done after the loop so as to override it: case folding alone turns Ё into ё, never into
        // е.
        t[u'ё'] = u'е';
        t[u'Ё'] = u'е';
        return t;
    }();
    return table.get();
}

// Characters of `text` the writer stores as something else, as U+XXXX, at most
// a few; `count` gets how many there are.
QStringList alteredCharacters(const QString& text, int& count)
{
    QStringList shown;
    count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A result of '?' or space means a replacement only when the character was not itself '?'
        // or a space.
        const int code = TextCodec::codeOf(c);
        // CR LF is one line break, saved as one space like any control character.
        const bool altered = (code == '?' && c != u'?') || (code == ' ' && c != u' ');
        if (!altered)
            continue;
        // A surrogate pair is reported as one code point and CR LF as U+000D alone; the extra ++i
        // skips the second half so that it is not counted again.
        char32_t point = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            point = QChar::surrogateToUcs4(c, text[++i]);
        else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        // Counting goes on after the third character, so charsetMessage can tell how many were
        // left out: for five it lists three and adds that there are 2 more.
        if (++count <= 3)
            shown += u"U+"_s + QString::number(uint(point), 16).toUpper().rightJustified(4, u'0');
    }
    return shown;
}

// Characters the writer encodes: a surrogate pair and CR LF make one each.
qsizetype encodedLength(const QString& text)
{
    qsizetype n = text.size();
    // For "a\r\nb" the four units make three characters. Stopping one short of the end keeps
    // text[i + 1] in range, and an empty text gives 0.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text[i];
        if ((c.isHighSurrogate() && text[i + 1].isLowSurrogate()) ||
            (c == u'\r' && text[i + 1] == u'\n')) {
            --n;
            ++i;
        }
    }
    return n;
}

// A questions line: four spaces, the five markers and the encoded texts.
qsizetype questionLineLength(const QuestionStore& store, int n)
{
    // A question with all five texts empty so has length 9. The Parts constants serve as the
    // number of line characters for each encoded one.
    qsizetype length = 4 + 5;
    for (int f = 0; f < 5; ++f)
        length +=
            encodedLength(fieldText(store, n, f)) * (f == 0 ? Parts::QuestText : Parts::Answer);
    return length;
}

struct InfoName
{
    InfoField field;
    qsizetype keyLength; // "    Author=" and the like
    const char16_t* caption;
};
// keyLength counts the four leading spaces, the key and the equals sign: 4 + 4 + 1 = 9 for Year.
// It has to be changed together with the key.
const InfoName InfoNames[] = {
    {Author, 11, u"Автор"},
    {Compositor, 15, u"Наборщик"},
    {Description, 16, u"Описание"},
    {Year, 9, u"Год"},
    {Site, 9, u"Сайт"},
};

QString charsetMessage(const QString& where, const QStringList& shown, int count)
{
    QString list = shown.join(u", "_s);
    if (count > shown.size())
        list += u" и ещё "_s + QString::number(count - shown.size());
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
    // Indexed by the value of the kind, so the order must follow the Finding::Kind enumeration,
    // and a new kind needs an entry here.
    static const char16_t* const names[] = {u"repeat", u"answers", u"empty",     u"charset",
                                            u"length", u"count",   u"unreadable"};
    return QString::fromUtf16(names[kind]);
}

// Reduces a text to its folded characters, with one space for each inner run of spaces and
// punctuation: " Кто,  ты?" becomes "кто ты". Runs at either end leave nothing, and a text of
// punctuation alone gives an empty string. A space is written only after at least one character
// was dropped, so the result never outgrows the buffer of text.size() units.
QString foldText(const QString& text)
{
    const char16_t* table = foldTable();
    QString out(text.size(), Qt::Uninitialized);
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
    // Element 0 holds the question count as text, not a question. The comparison is between
    // strings, so "05" does not match 5. Number 0 in the place stands for the base as a whole.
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
    // Raised last, since every finding of this pass uses it as the index of the current base.
    ++m_bases;
}

void BaseChecker::checkQuestion(const QuestionStore& store, int n)
{
    const Place here{m_bases, n};
    for (int f = 0; f < 5; ++f) {
        // Only blank texts count as empty. "?!" passes here, but it folds to nothing and is then
        // left out of the answer and repeat comparisons.
        if (fieldText(store, n, f).trimmed().isEmpty())
            m_findings.push_back({Finding::Empty, here, u"пустой "_s + fieldName(f), {}});
    }

    std::array<QString, 4> answers;
    for (int a = 0; a < 4; ++a)
        answers[a] = foldText(store.QuestVersions[n][a]);
    for (int a = 0; a < 4; ++a) {
        if (answers[a].isEmpty())
            continue;
        QStringList same{fieldName(a + 1)};
        bool seenBefore = false;
        // If answers 1, 3 and 4 are equal, a = 0 collects all three names; at a = 2 and a = 3 the
        // match with b = 0 sets seenBefore, and nothing more is reported.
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
        int count = 0;
        const QStringList shown = alteredCharacters(fieldText(store, n, f), count);
        if (count > 0)
            m_findings.push_back(
                {Finding::Charset, here, charsetMessage(fieldName(f), shown, count), {}});
    }
    // All five texts go into one line of the file, so the limit applies to their sum.
    const qsizetype length = questionLineLength(store, n);
    if (length > MaxTextLength)
        m_findings.push_back({Finding::Length, here, tooLongMessage(u"вопрос"_s, length), {}});

    // The answers are not part of the key: two questions with the same text and different answers
    // are still repeats.
    const QString key = foldText(store.QuestText[n]);
    if (!key.isEmpty())
        m_texts[key].append(here);
}

void BaseChecker::checkInformation(const QuestionStore& store)
{
    const Place base{m_bases, 0};
    for (const InfoName& info : InfoNames) {
        const QString& value = store.BaseInformation[info.field];
        const QString where = u"сведения, поле «"_s + QString::fromUtf16(info.caption) + u'»';
        int count = 0;
        const QStringList shown = alteredCharacters(value, count);
        if (count > 0)
            m_findings.push_back({Finding::Charset, base, charsetMessage(where, shown, count), {}});
        // Each information field has a line of its own, so it is measured separately, with its
        // key.
        const qsizetype length = info.keyLength + encodedLength(value) * Parts::Information;
        if (length > MaxTextLength)
            m_findings.push_back({Finding::Length, base, tooLongMessage(where, length), {}});
    }
}

std::vector<Finding> BaseChecker::finish()
{
    // Works on a copy, so calling finish() twice does not double the repeats.
    std::vector<Finding> all = m_findings;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QList<Place>& places = it.value();
        if (places.size() < 2)
            continue;
        // Each occurrence gets its own finding that names the others: a text found in three places
        // gives three findings with two places each.
        for (qsizetype i = 0; i < places.size(); ++i) {
            QList<Place> others = places;
            others.removeAt(i);
            all.push_back({Finding::Repeat, places[i], u"вопрос повторяется"_s, others});
        }
    }
    // Being stable, the sort keeps findings of the same place and kind in the order they were
    // made, so two empty fields of one question stay in field order.
    std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) {
        if (a.place.file != b.place.file)
            return a.place.file < b.place.file;
        if (a.place.number != b.place.number)
            return a.place.number < b.place.number;
        return a.kind < b.kind;
    });
    return all;
}

std::vector<Finding> charsetFindings(const QuestionStore& store)
{
    std::vector<Finding> found;
    const auto check = [&found](const QString& text, const Place& place, const QString& where) {
        int count = 0;
        const QStringList shown = alteredCharacters(text, count);
        if (count > 0)
            found.push_back({Finding::Charset, place, charsetMessage(where, shown, count), {}});
    };
    // There is only one store, so the file index is 0 throughout; question number 0 marks the
    // information fields.
    for (const InfoName& info : InfoNames)
        check(store.BaseInformation[info.field], {0, 0},
              u"сведения, поле «"_s + QString::fromUtf16(info.caption) + u'»');
    for (int n = 1; n <= MaxQuest; ++n) {
        // Having isReady in the loop condition makes a free slot run no iterations.
        for (int f = 0; f < 5 && store.isReady(n); ++f)
            check(fieldText(store, n, f), {0, n}, fieldName(f));
    }
    return found;
}

} // namespace qb::tool
