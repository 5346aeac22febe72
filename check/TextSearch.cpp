/*
 * Turns what was typed into terms, grades questions against them and keeps two ascending lists of
 * numbers: candidates, which hold every term's prefix, and found ones, which match in full.
 * setNeedle() alone leaves the lists as they are; search() or searchChanged() brings them up to
 * date, reusing earlier results where terms, options and generation allow it. Grading in folded
 * mode reads the folded fields, while spansIn() walks the raw texts, so its positions can be used
 * for marking and replacing. The row and step lookups are binary searches and depend on the
 * ascending order.
 */
#include "TextSearch.h"

#include "BaseCheck.h"
#include "FoldedQuestions.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace qb::check {

namespace {

// A space or punctuation: what divides words, folded or not.
inline bool isGap(const char16_t* table, QChar c)
{
    return table[c.unicode()] == 0;
}

// First and last field, both included.
std::pair<int, int> fieldRange(SearchFields where)
{
    switch (where) {
    case SearchFields::Questions:
        return {0, 0};
    case SearchFields::Answers:
        return {1, 4};
    case SearchFields::All:
        break;
    }
    return {0, 4};
}

} // namespace

TextSearch::TextSearch() = default;

TextSearch::~TextSearch() = default;

void TextSearch::setNeedle(const QString& typed, const SearchOptions& options)
{
    m_typed = typed;
    m_options = options;
    m_terms.clear();
    const auto add = [this](const QString& core, bool startEdge, bool endEdge) {
        Term term;
        term.core = core;
        term.startEdge = startEdge || m_options.wholeWord;
        term.endEdge = endEdge || m_options.wholeWord;
        if (m_options.exact) {
            // The edges are looked at in the texts themselves.
            term.pattern = core;
            term.prefix = core;
        } else {
            const QString start = term.startEdge ? u" "_s : QString();
            // The prefix leaves out the end edge so that results can be narrowed while a word is
            // being typed: with whole words, " ко " is not in " кот ", but " ко" is, so that
            // question stays a candidate.
            term.prefix = start + core;
            term.pattern = term.prefix + (term.endEdge ? u" "_s : QString());
        }
        m_terms.push_back(std::move(term));
    };
    // Taken letter for letter, spaces included; only an empty needle leaves no term.
    if (options.exact) {
        if (!typed.isEmpty())
            add(typed, false, false);
        return;
    }
    const QString needle = foldNeedle(typed);
    if (needle.isEmpty())
        return;
    // Read before trimming, which removes the spaces that mark the edges.
    const bool startEdge = needle.startsWith(u' ');
    const bool endEdge = needle.endsWith(u' ');
    const QString core = needle.trimmed();
    if (!options.anyOrder) {
        add(core, startEdge, endEdge);
        return;
    }
    const QStringList words = core.split(u' ');
    // Only the outer ends of the typed text carry its edges: for " ab cd" the word "ab" must start
    // a word, while "cd" may stand anywhere.
    for (qsizetype i = 0; i < words.size(); ++i)
        add(words[i], i == 0 && startEdge, i == words.size() - 1 && endEdge);
}

QStringView TextSearch::searched(QStringView text, QStringView answers, QStringView all) const
{
    switch (m_options.where) {
    case SearchFields::Questions:
        return text;
    case SearchFields::Answers:
        return answers;
    case SearchFields::All:
        break;
    }
    return all;
}

int TextSearch::level(const FoldedQuestions& folded, int n) const
{
    return level(folded.texts(n),
                 searched(folded.foldedText(n), folded.foldedAnswers(n), folded.foldedFields(n)));
}

int TextSearch::level(const FoldedQuestion& q) const
{
    return level(q.raw, searched(q.foldedText(), q.foldedAnswers(), q.fields));
}

// Gives 0 when a term's prefix is missing, 1 when all prefixes are there but some full match is
// not, and 2 for a find. At least one term is needed: the exact branch reads the first, and the
// folded one would answer 2 without any.
int TextSearch::level(const std::array<QString, 5>& raw, QStringView fields) const
{
    if (m_options.exact) {
        const auto [first, last] = fieldRange(m_options.where);
        const Term& term = m_terms.front();
        bool prefix = false;
        for (int f = first; f <= last && !prefix; ++f)
            prefix = QStringView(raw[std::size_t(f)]).contains(term.prefix);
        if (!prefix)
            return 0;
        // Without whole words the prefix is the entire needle, so holding it is a full match.
        if (!m_options.wholeWord)
            return 2;
        // Word edges cannot be told by a plain search of the raw text, so the spans decide; the
        // fields are tried until one has a span.
        std::vector<TextSpan> spans;
        for (int f = first; f <= last && spans.empty(); ++f)
            spansIn(raw[std::size_t(f)], f, term, spans);
        return spans.empty() ? 1 : 2;
    }
    int result = 2;
    for (const Term& t : m_terms) {
        qsizetype at = fields.indexOf(t.prefix);
        if (at < 0)
            return 0;
        // Equal lengths mean no end edge is asked for, so finding the prefix was enough.
        if (t.pattern.size() == t.prefix.size())
            continue;
        // The pattern is the prefix at a word's end: one pass finds both.
        const qsizetype end = t.prefix.size();
        // Steps through the prefix's places until a space follows. In " кот ко " the prefix " ко"
        // is at 0, followed by a letter, then at 4, followed by the space at 7.
        while (at >= 0 && !(at + end < fields.size() && fields[at + end] == u' '))
            at = fields.indexOf(t.prefix, at + 1);
        // No early return here: a later term may be missing altogether, which makes the result 0.
        if (at < 0)
            result = 1;
    }
    return result;
}

// Typing on from "ко" to "кот" narrows; deleting a letter does not, as questions dropped earlier
// could match again. Other options change what a prefix means, so they rule it out too.
bool TextSearch::narrows(const std::vector<Term>& before, const SearchOptions& optionsBefore) const
{
    if (before.empty() || !(optionsBefore == m_options))
        return false;
    // Every question holding the new prefixes holds each old one.
    return std::all_of(before.begin(), before.end(), [this](const Term& old) {
        return std::any_of(m_terms.begin(), m_terms.end(),
                           [&old](const Term& t) { return t.prefix.contains(old.prefix); });
    });
}

// The generation stands for the state of the texts. Old candidates are looked through only if it
// is the same; otherwise a changed question could be missed.
void TextSearch::search(const FoldedQuestions& folded, int generation)
{
    std::vector<int> candidates, found;
    if (!m_terms.empty()) {
        const bool narrow =
            generation == m_generation && narrows(m_searchedTerms, m_searchedOptions);
        // Candidates are the source rather than the found ones, since a question that failed only
        // at a word's end may match the longer needle.
        const std::vector<int>& source = narrow ? m_candidates : folded.numbers();
        candidates.reserve(source.size());
        found.reserve(source.size());
        for (int n : source) {
            const int l = level(folded, n);
            if (l > 0)
                candidates.push_back(n);
            if (l > 1)
                found.push_back(n);
        }
    }
    // Replaced only after the loop, because `source` may refer to m_candidates.
    m_candidates = std::move(candidates);
    m_found = std::move(found);
    m_searchedTerms = m_terms;
    m_searchedOptions = m_options;
    m_generation = generation;
}

// Grades only the `changed` numbers and patches them into the old lists. They must ascend and
// include every question changed since the last search, or stale results stay.
void TextSearch::searchChanged(const FoldedQuestions& folded, int generation,
                               const std::vector<int>& changed)
{
    if (m_generation < 0 || !(m_searchedTerms == m_terms) || !(m_searchedOptions == m_options) ||
        m_terms.empty()) {
        search(folded, generation);
        return;
    }
    std::vector<int> candidates, found;
    for (int n : changed) {
        // A question no longer held gets 0 and so leaves both lists.
        const int l = folded.held(n) ? level(folded, n) : 0;
        if (l > 0)
            candidates.push_back(n);
        if (l > 1)
            found.push_back(n);
    }
    // The old results without the changed questions, and the changed ones that match.
    const auto patch = [&changed](std::vector<int>& results, const std::vector<int>& fresh) {
        std::vector<int> kept;
        kept.reserve(results.size() + fresh.size());
        // With results 2, 5, 9, changed 5, 7 and only 7 matching, 2, 9 are kept and the merge
        // gives 2, 7, 9. Both algorithms need sorted input.
        std::set_difference(results.begin(), results.end(), changed.begin(), changed.end(),
                            std::back_inserter(kept));
        std::vector<int> merged;
        merged.reserve(kept.size() + fresh.size());
        std::merge(kept.begin(), kept.end(), fresh.begin(), fresh.end(),
                   std::back_inserter(merged));
        results = std::move(merged);
    };
    patch(m_candidates, candidates);
    patch(m_found, found);
    m_generation = generation;
}

void TextSearch::clear(int generation)
{
    m_candidates.clear();
    m_found.clear();
    // Without searched terms the next search cannot narrow, so it does not start from the emptied
    // candidates. The typed terms stay.
    m_searchedTerms.clear();
    m_generation = generation;
}

int TextSearch::rowOf(int n) const
{
    const auto it = std::lower_bound(m_found.begin(), m_found.end(), n);
    return it != m_found.end() && *it == n ? int(it - m_found.begin()) : -1;
}

// Falls to the next higher number, or to the last row: with 3 and 8 found, 5 gives row 1 and so
// does 9.
int TextSearch::rowNear(int n) const
{
    if (m_found.empty())
        return -1;
    const auto it = std::lower_bound(m_found.begin(), m_found.end(), n);
    return it == m_found.end() ? int(m_found.size()) - 1 : int(it - m_found.begin());
}

// `shown` need not be among the results. With 3 and 8 found, 3 leads to row 1, and 8 goes round to
// row 0 with the flag set.
TextSearch::Step TextSearch::next(int shown) const
{
    if (m_found.empty())
        return {};
    const auto it = std::upper_bound(m_found.begin(), m_found.end(), shown);
    if (it == m_found.end())
        return {0, true};
    return {int(it - m_found.begin()), false};
}

TextSearch::Step TextSearch::previous(int shown) const
{
    if (m_found.empty())
        return {};
    // The first number not below `shown`; the row before it is the previous find, and if there is
    // none the last row follows.
    const auto it = std::lower_bound(m_found.begin(), m_found.end(), shown);
    if (it == m_found.begin())
        return {int(m_found.size()) - 1, shown > 0}; // from no question shown: no round
    return {int(it - m_found.begin()) - 1, false};
}

// Appends the places of one term in a raw text, ascending and without overlap; what `out` holds
// already is left alone.
void TextSearch::spansIn(const QString& text, int field, const Term& term,
                         std::vector<TextSpan>& out) const
{
    const char16_t* table = foldingTable();
    const QChar* s = text.constData();
    const qsizetype size = text.size();
    const QString& core = term.core;
    if (core.isEmpty())
        return;
    if (m_options.exact) {
        // A word's edge counts only where the needle itself starts (ends) with a letter.
        const bool startEdge = m_options.wholeWord && !isGap(table, core.front());
        const bool endEdge = m_options.wholeWord && !isGap(table, core.back());
        for (qsizetype from = 0; from <= size - core.size();) {
            const qsizetype at = QStringView(text).indexOf(core, from);
            if (at < 0)
                break;
            const qsizetype end = at + core.size();
            if ((!startEdge || at == 0 || isGap(table, s[at - 1])) &&
                (!endEdge || end == size || isGap(table, s[end]))) {
                out.push_back({field, at, core.size()});
                from = end;
            } else {
                // Only one unit further, since an overlapping place may have the right edges where
                // this one has not.
                from = at + 1;
            }
        }
        return;
    }
    // Folded: each letter of the needle is one unit of the text folded alike,
    // each space one run of spaces and punctuation.
    const char16_t* needle = reinterpret_cast<const char16_t*>(core.constData());
    const qsizetype length = core.size();
    for (qsizetype i = 0; i < size; ++i) {
        // The core is trimmed, so it begins and ends with a letter, and so does each span.
        if (table[s[i].unicode()] != needle[0])
            continue;
        if (term.startEdge && i > 0 && !isGap(table, s[i - 1]))
            continue;
        qsizetype j = i;
        qsizetype k = 0;
        for (; k < length; ++k) {
            // A run of any length stands for one space: "ab cd" matches "ab, cd" as a span of 6
            // units, though the needle has 5.
            if (needle[k] == u' ') {
                if (j >= size || !isGap(table, s[j]))
                    break;
                while (j < size && isGap(table, s[j]))
                    ++j;
            } else {
                if (j >= size || table[s[j].unicode()] != needle[k])
                    break;
                ++j;
            }
        }
        // The gap after the match is only looked at, not taken into the span, so it can also serve
        // as the start edge of the next match.
        if (k < length || (term.endEdge && j < size && !isGap(table, s[j])))
            continue;
        out.push_back({field, i, j - i});
        // The loop's own step then goes on at j, just behind the match.
        i = j - 1;
    }
}

std::vector<TextSpan> TextSearch::matches(const FoldedQuestions& folded, int n) const
{
    std::vector<TextSpan> spans;
    if (m_terms.empty() || !folded.held(n))
        return spans;
    const auto [first, last] = fieldRange(m_options.where);
    for (int f = first; f <= last; ++f) {
        const std::size_t from = spans.size();
        for (const Term& term : m_terms)
            spansIn(folded.text(n, f), f, term, spans);
        // Each term was scanned separately, so the spans of this field are put in order of their
        // start; those of different terms may overlap.
        std::sort(spans.begin() + std::ptrdiff_t(from), spans.end(),
                  [](const TextSpan& a, const TextSpan& b) { return a.start < b.start; });
    }
    return spans;
}

TextSpan TextSearch::firstMatch(const FoldedQuestions& folded, int n) const
{
    if (m_terms.empty() || !folded.held(n))
        return {};
    const auto [first, last] = fieldRange(m_options.where);
    std::vector<TextSpan> spans;
    for (int f = first; f <= last && spans.empty(); ++f) {
        // All terms are tried before the field loop stops, as a later term may start further left.
        for (const Term& term : m_terms)
            spansIn(folded.text(n, f), f, term, spans);
    }
    if (spans.empty())
        return {};
    return *std::min_element(spans.begin(), spans.end(), [](const TextSpan& a, const TextSpan& b) {
        return a.start < b.start;
    });
}

// Sets bit f for each searched field whose folded text holds the first term's pattern, so that
// replaced() can skip scanning the others. It needs a term and a folded search.
unsigned TextSearch::foldedHolding(const FoldedQuestions& folded, int n) const
{
    // One look through the searched fields instead of one a field.
    const QString& pattern = m_terms.front().pattern;
    const QStringView all =
        searched(folded.foldedText(n), folded.foldedAnswers(n), folded.foldedFields(n));
    const auto [first, last] = fieldRange(m_options.where);
    unsigned holding = 0;
    int f = first;
    for (qsizetype at = all.indexOf(pattern); at >= 0 && f <= last;) {
        // Field f's folded text with its spaces ends where the next starts.
        qsizetype end = 0;
        for (; f <= last; ++f) {
            const QStringView field = folded.foldedField(n, f);
            // Both views lie in the same string, so the pointer difference gives the field's end
            // counted from the start of `all`, also when that begins at the answers.
            end = field.data() - all.data() + field.size();
            if (at < end)
                break;
        }
        if (f > last)
            break;
        holding |= 1u << f;
        ++f;
        // One hit settles a field, so the search goes on behind it.
        at = end < all.size() ? all.indexOf(pattern, end) : -1;
    }
    return holding;
}

// Returns all five texts, with the matches of the first term replaced in the searched fields; with
// `only`, just that one span.
Replacement TextSearch::replaced(const FoldedQuestions& folded, int n, const QString& with,
                                 const TextSpan* only) const
{
    Replacement result;
    result.number = n;
    if (!folded.held(n))
        return result;
    for (int f = 0; f < 5; ++f)
        result.fields[std::size_t(f)] = folded.text(n, f);
    if (!replaceable())
        return result;
    const auto [first, last] = fieldRange(m_options.where);
    const unsigned holding = m_options.exact ? ~0u : foldedHolding(folded, n);
    std::vector<TextSpan> spans;
    for (int f = first; f <= last; ++f) {
        if ((only && only->field != f) || !(holding & (1u << f)))
            continue;
        const QString& text = folded.text(n, f);
        spans.clear();
        spansIn(text, f, m_terms.front(), spans);
        if (only) {
            // The span must still be a match at the same start and length; otherwise the field
            // stays as it is.
            const auto it = std::find_if(spans.begin(), spans.end(), [only](const TextSpan& s) {
                return s.start == only->start && s.length == only->length;
            });
            if (it == spans.end())
                continue;
            spans = {*it};
        }
        if (spans.empty())
            continue;
        QString out;
        out.reserve(text.size() + qsizetype(spans.size()) * with.size());
        qsizetype at = 0;
        // Pieces are copied from the old text, so `with` is not searched again and may itself
        // contain the needle.
        for (const TextSpan& span : spans) {
            out += QStringView(text).mid(at, span.start - at);
            out += with;
            at = span.start + span.length;
        }
        out += QStringView(text).mid(at);
        result.fields[std::size_t(f)] = std::move(out);
        result.count += int(spans.size());
        result.changed |= 1u << f;
    }
    return result;
}

// Counts the replacements a save would not keep as they are, and gives the number and a new
// finding for the first of them.
TextSearch::Unsaved TextSearch::unsaved(const FoldedQuestions& folded,
                                        const std::vector<Replacement>& replacements,
                                        const QString& with)
{
    Unsaved result;
    // A match starts and ends at a letter, so it never splits what a save
    // keeps as one character: only `with` can bring characters it changes.
    const bool altering = savedForm(with, 0).altered > 0;
    for (const Replacement& r : replacements) {
        bool refused = altering;
        // A line can only be too long when its texts are long: most are not scanned.
        qsizetype units = 0;
        for (const QString& text : r.fields)
            units += text.size();
        if (!refused && 9 + 2 * units > MaxTextLength) {
            std::array<SavedForm, 5> before, after;
            for (int f = 0; f < 5; ++f) {
                before[std::size_t(f)] = savedForm(folded.text(r.number, f), f);
                after[std::size_t(f)] = savedForm(r.fields[std::size_t(f)], f);
            }
            const qsizetype length = questionLineLength(after);
            // A line already too long is let through as long as the replacement does not lengthen
            // it.
            refused = length > MaxTextLength && length > questionLineLength(before);
        }
        // The count goes up only for a refused question, because || stops at the first operand;
        // only the first refused one goes on to the details.
        if (!refused || result.count++ > 0)
            continue;
        const int n = r.number;
        result.first = n;
        std::array<QString, 5> before;
        for (int f = 0; f < 5; ++f)
            before[std::size_t(f)] = folded.text(n, f);
        const std::vector<Finding> was = savedFindings(n, before);
        for (const Finding& finding : savedFindings(n, r.fields)) {
            // Compared by message, so that a finding the question had before the replacement is
            // not blamed on it.
            const bool old = std::any_of(was.begin(), was.end(), [&finding](const Finding& w) {
                return w.message == finding.message;
            });
            if (!old) {
                result.finding = finding.message;
                break;
            }
        }
    }
    return result;
}

} // namespace qb::check
