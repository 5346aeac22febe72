/*
 * Checks question bases for blank fields, equal answers, characters the writer would change, lines
 * too long to read back, a wrong question count and questions repeated within or across bases.
 * BaseChecker::examine turns one store into a BaseResult of findings and folded question texts
 * without touching the checker's members; take numbers the results in call order and gathers them;
 * finish, called after the last take, compares the folded texts shard by shard and sorts
 * everything by place. The two character tables are built once on first use and only read
 * afterwards, so threads can share them. charsetFindings and savedFindings run the same field scan
 * without a BaseChecker.
 */
#include "BaseCheck.h"

#include "base/Parallel.h"
#include "base/TextCodec.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>

using namespace Qt::StringLiterals;

namespace qb::check {

namespace {

// Indexed by field number minus one: field 0 is the question text and has no entry here.
const char16_t* const AnswerNames[4] = {u"верный ответ", u"ответ 2", u"ответ 3", u"ответ 4"};

// One table look-up a character, for the hundred thousands of texts of a check.
const char16_t* foldTable()
{
    // A local static is initialised once even when several threads arrive together, and the table
    // is not written again after that.
    static const std::unique_ptr<char16_t[]> table = [] {
        std::unique_ptr<char16_t[]> t(new char16_t[65536]);
        for (int u = 0; u < 65536; ++u) {
            const QChar c{char16_t(u)};
            // Halves of a surrogate pair keep their own values, so characters beyond U+FFFF still
            // compare unit by unit.
            if (c.isSurrogate())
                t[u] = char16_t(u);
            else if (c.isSpace() || c.isPunct())
                t[u] = 0;
            else
                t[u] = c.toCaseFolded().unicode();
        }
        // Done after the loop, which would otherwise leave both letters as "ё"; texts that differ
        // only in "ё" and "е" then fold alike.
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
    // One unsigned comparison a range: a unit below the start wraps round to a large number and
    // fails. A space gives 0x20 - 0x21 = 0xFFFF, and "ё" (U+0451) gives 0x41, just past the
    // Cyrillic range, so both go to the table.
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
            // A code of "?" or space means a replacement unless the character is itself "?" or a
            // space.
            if ((code == '?' && c != u'?') || (code == ' ' && c != u' '))
                f |= Altered;
            if (c.isSpace())
                f |= Space;
            if (c.isHighSurrogate() || c == u'\r')
                f |= PairStart;
            flags[u] = f;
            // A single flagged unit in the plain ranges turns the short cut off for all of them,
            // so scan stays right if the codec's codes change.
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
    // These are the values for an empty text: blank, nothing encoded, nothing altered.
    bool blank = true;
    qsizetype encoded = 0;
    int altered = 0;
    QStringList shown;

    FieldScan() = default;
    explicit FieldScan(const QString& text) { scan(text); }

    // Meant for a fresh object: encoded is set anew, but blank, altered and shown carry on from
    // what they held.
    void scan(const QString& text)
    {
        const UnitTable& table = unitTable();
        const quint8* flags = table.flags.get();
        const bool plainRanges = table.plainRanges;
        const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype n = text.size();
        // Starts at one character a unit; each pair found below takes one off.
        encoded = n;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = s[i];
            if (plainRanges && inPlainRange(u)) {
                blank = false;
                continue;
            }
            const quint8 f = flags[u];
            // Blank means white space only. A field of "?!" is not blank, though it folds to an
            // empty text.
            if (!(f & Space))
                blank = false;
            if (!(f & Altered))
                continue;
            // Every pair's start is altered, so pairs are only looked for here.
            char32_t point = u;
            // U+1F600 is the two units D83D DE00: the second is skipped, encoded drops by one, and
            // one altered character is listed as U+1F600. CR LF counts once too, listed as U+000D.
            // A half without its partner counts as a character of its own.
            if ((f & PairStart) && i + 1 < n) {
                if (QChar::isHighSurrogate(u) && QChar::isLowSurrogate(s[i + 1])) {
                    point = QChar::surrogateToUcs4(u, s[++i]);
                    --encoded;
                } else if (u == u'\r' && s[i + 1] == u'\n') {
                    ++i;
                    --encoded;
                }
            }
            // Counts every altered character but lists three; with five, charsetMessage shows
            // three codes and "и ещё 2".
            if (++altered <= 3)
                shown +=
                    u"U+"_s + QString::number(uint(point), 16).toUpper().rightJustified(4, u'0');
        }
    }
};

struct InfoName
{
    InfoField field;
    // Counted with the indent and the equals sign: 4 + 6 + 1 = 11 for Author. It is added to the
    // encoded value to get the length of the line in the file.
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

SavedForm savedForm(const FieldScan& scan, int field)
{
    // The encoded count here is in characters of the file: each character of the text takes
    // several parts, and the question text and the answers have their own factor.
    return {scan.altered, scan.encoded * (field == 0 ? Parts::QuestText : Parts::Answer)};
}

// What saving a question of these scanned fields would change or be unable to read back.
void addSavedFindings(Place here, const std::array<FieldScan, 5>& scans,
                      std::vector<Finding>& findings)
{
    std::array<SavedForm, 5> forms;
    for (int f = 0; f < 5; ++f) {
        const FieldScan& scan = scans[std::size_t(f)];
        forms[std::size_t(f)] = savedForm(scan, f);
        if (scan.altered > 0)
            findings.push_back({Finding::Charset, here, charsetMessage(fieldName(f), scan), {}});
    }
    // The five fields share one line of the file, so they can be too long together when each is
    // short. That gives one finding for the question, not one a field.
    const qsizetype length = questionLineLength(forms);
    if (length > MaxTextLength)
        findings.push_back({Finding::Length, here, tooLongMessage(u"вопрос"_s, length), {}});
}

} // namespace

QString fieldName(int field)
{
    // Takes 0 to 4; other numbers would index outside AnswerNames.
    return field == 0 ? u"текст вопроса"_s : QString::fromUtf16(AnswerNames[field - 1]);
}

const char16_t* foldingTable()
{
    // The table has 65536 entries, one for each UTF-16 unit, with 0 for a gap. It lives as long as
    // the program, so the caller must not free it.
    return foldTable();
}

QString kindName(Finding::Kind kind)
{
    static const char16_t* const names[] = {u"repeat",   u"copy",   u"answers", u"empty",
                                            u"charset",  u"length", u"count",   u"unreadable",
                                            u"spelling", u"name"};
    // Indexed by the enum's value: a new kind needs its name at the same position in the list.
    return QString::fromUtf16(names[kind]);
}

QString spellingMessage(const QString& word, const QStringList& suggestions)
{
    QString message = u"неизвестное слово «"_s + word + u'»';
    if (!suggestions.isEmpty())
        message += u" (предложения: "_s + suggestions.join(u", "_s) + u')';
    return message;
}

Finding spellingFinding(Place place, const QString& word, const QStringList& suggestions)
{
    // The word and its suggestions travel beside the message, so a reader of the finding need not
    // parse them out of the text.
    return {Finding::Spelling, place, spellingMessage(word, suggestions), {}, word, suggestions};
}

QString nameMessage(const QString& word)
{
    return u"возможно, имя или название «"_s + word + u'»';
}

Finding nameFinding(Place place, const QString& word)
{
    return {Finding::Name, place, nameMessage(word), {}, word};
}

void foldInto(QString& out, const QString& text)
{
    // Keeps the memory of an unshared string for the next text. The text must be a different
    // string, since out is emptied before it is read.
    out.truncate(0);
    foldAppend(out, text);
}

// Leaves what out already holds and adds the folded text: words separated by single spaces, none
// at either end. " Кто-то, Ёж!" becomes "кто то еж".
void foldAppend(QString& out, const QString& text)
{
    const char16_t* table = foldTable();
    const qsizetype start = out.size();
    // Room enough, because a written space stands for at least one dropped unit, so the folded
    // text is never longer than the text. The pointer is taken after this call, as resizing can
    // move the data.
    out.resize(start + text.size());
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data()) + start;
    char16_t* dst = begin;
    bool gap = false;
    for (const QChar c : text) {
        const char16_t f = table[c.unicode()];
        if (f == 0) {
            gap = true;
            continue;
        }
        // A gap is written only when a further character follows, and not before the first one of
        // this text, which drops gaps at both ends.
        if (gap && dst != begin)
            *dst++ = u' ';
        gap = false;
        *dst++ = f;
    }
    out.truncate(start + (dst - begin));
}

QString foldText(const QString& text)
{
    QString out;
    foldInto(out, text);
    return out;
}

namespace {

// The findings of question n, and its repeat key.
class QuestionExam
{
public:
    explicit QuestionExam(BaseResult& result) : m_result(result) {}

    void run(const QuestionStore& store, int n)
    {
        const Place here{0, n};
        std::vector<Finding>& findings = m_result.findings;
        for (int f = 0; f < 5; ++f)
            m_scans[f] = FieldScan(store.field(n, f));
        // Runs after all five scans, whose results addSavedFindings uses again below.
        for (int f = 0; f < 5; ++f) {
            if (m_scans[f].blank)
                findings.push_back({Finding::Empty, here, u"пустой "_s + fieldName(f), {}});
        }

        for (int a = 0; a < 4; ++a)
            foldInto(m_answers[a], store.QuestVersions[n][a]);
        for (int a = 0; a < 4; ++a) {
            // An answer of punctuation alone folds to nothing; two such answers, say "+" and "-",
            // are not compared here if both come out empty.
            if (m_answers[a].isEmpty())
                continue;
            // One finding per group of equal answers, at its first member; the
            // names are only made for a finding.
            bool seenBefore = false;
            // With answers 1 and 3 equal, the turn of answer 1 reports both, and the turn of
            // answer 3 sees an equal one before it and stays silent. Two separate pairs give two
            // findings.
            bool equal[4] = {};
            for (int b = 0; b < 4; ++b) {
                equal[b] = b != a && m_answers[b] == m_answers[a];
                seenBefore = seenBefore || (equal[b] && b < a);
            }
            if (seenBefore || !(equal[0] || equal[1] || equal[2] || equal[3]))
                continue;
            QStringList same{fieldName(a + 1)};
            for (int b = 0; b < 4; ++b) {
                if (equal[b])
                    same += fieldName(b + 1);
            }
            findings.push_back(
                {Finding::Answers, here, u"совпадают ответы: "_s + same.join(u", "_s), {}});
        }

        addSavedFindings(here, m_scans, findings);

        QString& chars = m_result.keyChars;
        // The key keeps an offset and a length, not a pointer, so it stays right when the buffer
        // grows or is moved into the checker.
        const qsizetype offset = chars.size();
        foldAppend(chars, store.QuestText[n]);
        const qsizetype folded = chars.size() - offset;
        if (folded > 0) {
            // finish looks for repeats inside a shard only, so equal texts of different bases must
            // land in the same one; hence the fixed seed 0.
            const std::size_t shard =
                qHash(QStringView(chars).mid(offset, folded), 0) % BaseResult::Shards;
            m_result.keys[shard].push_back({offset, folded, n});
        }
    }

private:
    BaseResult& m_result;
    std::array<FieldScan, 5> m_scans;
    std::array<QString, 4> m_answers; // folding buffers, kept from question to question
};

void examineInformation(const QuestionStore& store, std::vector<Finding>& findings)
{
    // Number 0 stands for the base itself, so these findings sort before those of its questions.
    const Place base{0, 0};
    for (const InfoName& info : InfoNames) {
        const FieldScan scan(store.BaseInformation[info.field]);
        const QString where = u"сведения, поле «"_s + QString::fromUtf16(info.caption) + u'»';
        if (scan.altered > 0)
            findings.push_back({Finding::Charset, base, charsetMessage(where, scan), {}});
        const qsizetype length = info.keyLength + scan.encoded * Parts::Information;
        if (length > MaxTextLength)
            findings.push_back({Finding::Length, base, tooLongMessage(where, length), {}});
    }
}

// Runs job(0) .. job(count - 1), on several threads when there is enough work.
void runShards(int count, bool parallel, const std::function<void(int)>& job)
{
    // Each job may run on any thread and in any order, so it should write only to its own shard's
    // slot.
    if (!parallel) {
        for (int i = 0; i < count; ++i)
            job(i);
        return;
    }
    std::atomic<int> next{0};
    runTasks(workerCount(8, count), [&](int) {
        // Threads draw the next index from a shared counter, so one that gets small shards takes
        // more of them.
        for (int i = next++; i < count; i = next++)
            job(i);
    });
}

} // namespace

std::vector<Finding> charsetFindings(const QuestionStore& store)
{
    // The name of the place is made only for a finding.
    const auto check = [](std::vector<Finding>& found, const QString& text, const Place& place,
                          const auto& where) {
        // Here where is a callable, run only when something was altered, which spares making a
        // name for each clean field.
        const FieldScan scan(text);
        if (scan.altered > 0)
            found.push_back({Finding::Charset, place, charsetMessage(where(), scan), {}});
    };
    std::vector<Finding> found;
    for (const InfoName& info : InfoNames)
        check(found, store.BaseInformation[info.field], {0, 0}, [&]() -> QString {
            return u"сведения, поле «"_s + QString::fromUtf16(info.caption) + u'»';
        });
    // The questions in shards, side by side on a full base, then in their order.
    constexpr int ShardSize = 2048;
    // Rounded up, so a last part-filled shard counts: 5000 questions would make (5000 + 2047) /
    // 2048 = 3.
    constexpr int Shards = (MaxQuest + ShardSize - 1) / ShardSize;
    std::array<std::vector<Finding>, Shards> shards;
    runShards(Shards, store.count() > ShardSize, [&](int s) {
        // Questions count from 1: shard 0 takes 1 to 2048, shard 1 takes 2049 to 4096, and the
        // last stops at MaxQuest.
        const int last = std::min(MaxQuest, (s + 1) * ShardSize);
        for (int n = s * ShardSize + 1; n <= last; ++n) {
            for (int f = 0; f < 5 && store.isReady(n); ++f)
                check(shards[std::size_t(s)], store.field(n, f), {0, n},
                      [f] { return fieldName(f); });
        }
    });
    // Joined in shard order, which restores the order of the questions whichever thread finished
    // first.
    for (auto& shard : shards)
        found.insert(found.end(), std::make_move_iterator(shard.begin()),
                     std::make_move_iterator(shard.end()));
    return found;
}

BaseResult BaseChecker::examine(const QuestionStore& store)
{
    BaseResult result;
    // The folded texts are never longer than the texts: one buffer for all.
    qsizetype chars = 0;
    int held = 0;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (store.isReady(n)) {
            chars += store.QuestText[n].size();
            ++held;
        }
    }
    result.keyChars.reserve(chars);
    // Twice the average share and 8 more, so an uneven spread seldom makes a shard grow.
    for (auto& shard : result.keys)
        shard.reserve(std::size_t(held / BaseResult::Shards * 2 + 8));
    // One exam for the whole base, so its folding buffers are reused.
    QuestionExam exam(result);
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        ++result.held;
        exam.run(store, n);
    }
    // Entry 0 of the question texts holds the count as text. The comparison is by characters, so
    // "010" does not match 10, nor does an empty text match 0.
    if (store.QuestText[0] != QString::number(result.held)) {
        result.findings.push_back({Finding::Count,
                                   {0, 0},
                                   u"счётчик вопросов «"_s + store.QuestText[0] +
                                       u"» не совпадает с числом вопросов в базе: "_s +
                                       QString::number(result.held),
                                   {}});
    }
    examineInformation(store, result.findings);
    return result;
}

void BaseChecker::take(BaseResult result)
{
    const int file = m_bases++;
    m_questions += result.held;
    for (Finding& f : result.findings) {
        // examine leaves the file number at 0; the real one is known only here.
        f.place.file = file;
        m_findings.push_back(std::move(f));
    }
    for (int s = 0; s < BaseResult::Shards; ++s) {
        std::vector<PlacedKey>& keys = m_keys[std::size_t(s)];
        for (const BaseResult::Key& k : result.keys[std::size_t(s)])
            keys.push_back({k, file});
    }
    // Added for each base, even one without keys, because a key's file number is the index into
    // this list.
    m_keyChars.push_back(std::move(result.keyChars));
}

namespace {

void sortByPlace(std::vector<Finding>& findings)
{
    // Stable, so findings of one kind at one place keep the order they were made in, such as
    // charset findings in field order.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        if (a.place.file != b.place.file)
            return a.place.file < b.place.file;
        if (a.place.number != b.place.number)
            return a.place.number < b.place.number;
        return a.kind < b.kind;
    });
}

} // namespace

// Turns one finding per repeated text into one per place: a repeat at question 3 with copies 7 and
// 9 gains Copy findings at 7 and 9, each pointing back to 3.
std::vector<Finding> withEveryCopy(std::vector<Finding> findings)
{
    // Taken before the loop, which appends to the same vector and must not walk into its own
    // additions.
    const std::size_t count = findings.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (findings[i].kind != Finding::Repeat)
            continue;
        // Copies, not references: push_back can move the vector's elements.
        const Place first = findings[i].place;
        const QList<Place> others = findings[i].others;
        for (const Place& copy : others)
            findings.push_back({Finding::Copy, copy, u"повторяет"_s, {first}});
    }
    if (findings.size() != count)
        sortByPlace(findings);
    return findings;
}

std::vector<Finding> BaseChecker::finish()
{
    std::vector<Finding> all = std::move(m_findings);
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
    m_findings.clear();
    // Equal texts share a shard: each shard finds its repeats alone.
    std::array<std::vector<Finding>, BaseResult::Shards> repeats;
    std::size_t keys = 0;
    for (const auto& shard : m_keys)
        keys += shard.size();
    runShards(BaseResult::Shards, keys > 20000, [&](int s) {
        const std::vector<PlacedKey>& shard = m_keys[std::size_t(s)];
        const auto text = [&](const PlacedKey& k) {
            // Views into m_keyChars, which therefore must stay unchanged until all shards are
            // done; it is cleared only after that.
            return QStringView(m_keyChars[std::size_t(k.file)]).mid(k.key.offset, k.key.length);
        };
        // The first place of each text, and every later place after its first.
        QHash<QStringView, qsizetype> first;
        first.reserve(qsizetype(shard.size()));
        std::vector<std::pair<qsizetype, qsizetype>> later; // (first, later) positions
        // For texts A B B A A, first holds A at 0 and B at 1, and later gets (1,2), (0,3), (0,4).
        // Sorting by the first position gives (0,3), (0,4), (1,2), with each text's copies
        // together and still in order.
        for (qsizetype i = 0; i < qsizetype(shard.size()); ++i) {
            const auto it = first.constFind(text(shard[std::size_t(i)]));
            if (it == first.cend())
                first.insert(text(shard[std::size_t(i)]), i);
            else
                later.emplace_back(*it, i);
        }
        // One finding per text: each place is named once, so the output grows
        // with the copies, not with their square.
        std::stable_sort(later.begin(), later.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto placeOf = [&](qsizetype i) {
            const PlacedKey& k = shard[std::size_t(i)];
            return Place{k.file, k.key.number};
        };
        for (std::size_t i = 0; i < later.size();) {
            Finding f{Finding::Repeat, placeOf(later[i].first), u"вопрос повторяется"_s, {}};
            const qsizetype group = later[i].first;
            // Moves i past the whole group. It advances at least once, since group was read from
            // the entry at i.
            for (; i < later.size() && later[i].first == group; ++i)
                f.others.append(placeOf(later[i].second));
            repeats[std::size_t(s)].push_back(std::move(f));
        }
    });
    for (auto& shard : repeats)
        std::move(shard.begin(), shard.end(), std::back_inserter(all));
    for (auto& shard : m_keys)
        shard.clear();
    m_keyChars.clear();
    sortByPlace(all);
    return all;
}

SavedForm savedForm(const QString& text, int field)
{
    return savedForm(FieldScan(text), field);
}

qsizetype questionLineLength(const std::array<SavedForm, 5>& fields)
{
    // A questions line: four spaces, the five markers and the encoded texts.
    qsizetype length = 4 + 5;
    // The parts are already counted in encoded, so they are only summed: 40 for the text and 8 for
    // each of four answers make 9 + 72 = 81.
    for (const SavedForm& f : fields)
        length += f.encoded;
    return length;
}

// The same saving checks as in examine, for fields that need not be in a store. The number n only
// labels the findings; blank fields and equal answers are not reported.
std::vector<Finding> savedFindings(int n, const std::array<QString, 5>& fields)
{
    std::array<FieldScan, 5> scans;
    for (int f = 0; f < 5; ++f)
        scans[std::size_t(f)] = FieldScan(fields[std::size_t(f)]);
    std::vector<Finding> findings;
    addSavedFindings({0, n}, scans, findings);
    return findings;
}

} // namespace qb::check
