#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace qb::check {

class FoldedQuestions;
struct FoldedQuestion;

// Which fields a search looks at.
enum class SearchFields
{
    All,       // the question text and its four answers
    Questions, // the question text only
    Answers,   // the four answers only
};

struct SearchOptions
{
    bool exact = false;     // letter for letter instead of folded
    bool wholeWord = false; // a match neither starts nor ends inside a word
    // Folded, several words typed find the questions holding each of them
    // anywhere, in any order; otherwise they are one text.
    bool anyOrder = true;
    SearchFields where = SearchFields::All;

    bool operator==(const SearchOptions& o) const
    {
        return exact == o.exact && wholeWord == o.wholeWord && anyOrder == o.anyOrder &&
               where == o.where;
    }
};

// A stretch of one field's text as the store holds it.
struct TextSpan
{
    int field = -1; // 0 the question text, 1..4 the answers
    qsizetype start = 0;
    qsizetype length = 0;
    bool valid() const { return field >= 0; }
};

// A question's five texts after a replacement, and how many matches it took.
struct Replacement
{
    int number = 0;
    std::array<QString, 5> fields;
    int count = 0;
    unsigned changed = 0; // bit f set: field f took a replacement
};

// Finds the questions of a folded copy that hold what the user typed, as the
// options say; finds again when the needle grows by narrowing what it found,
// and after a change of the base by looking again only at what changed. It
// finds the matches inside a question's texts and makes its replacements.
class TextSearch
{
public:
    TextSearch();
    ~TextSearch();

    // What to look for from now on; the results stay until the next search.
    void setNeedle(const QString& typed, const SearchOptions& options);
    const QString& typed() const { return m_typed; }
    const SearchOptions& options() const { return m_options; }
    // Nothing to look for (nothing typed but spaces and punctuation, folded).
    bool isEmpty() const { return m_terms.empty(); }
    // A needle of one text whose matches a replacement replaces.
    bool replaceable() const { return m_terms.size() == 1; }

    // Looks through `folded`, the base at `generation`. Over the same base a
    // needle that can only find fewer looks among the last results alone.
    void search(const FoldedQuestions& folded, int generation);
    // The same when only the questions `changed` (ascending) differ from the
    // base of the last search: only they are looked at again.
    void searchChanged(const FoldedQuestions& folded, int generation,
                       const std::vector<int>& changed);
    // Forgets the results (the base closed) as of `generation`.
    void clear(int generation = -1);
    // The generation the results were made at; -1 when none.
    int generation() const { return m_generation; }

    // Numbers of the found questions, ascending.
    const std::vector<int>& found() const { return m_found; }
    // The row of question n, or -1.
    int rowOf(int n) const;
    // The row of question n or, without it, of the next found question (the
    // last when none follows); -1 when nothing was found.
    int rowNear(int n) const;

    // The found question after (before) question `shown`; past the last (the
    // first) round to the first (the last), which `wrapped` tells.
    struct Step
    {
        int row = -1;
        bool wrapped = false;
    };
    Step next(int shown) const;
    Step previous(int shown) const;

    // The needle set since the last search can only find fewer than it did.
    bool narrowsSearched() const { return narrows(m_searchedTerms, m_searchedOptions); }
    // How far `q`, of any base, holds what is looked for: 0 not every prefix,
    // 1 every prefix (a candidate of a longer needle) but not every pattern,
    // 2 every pattern (found).
    int level(const FoldedQuestion& q) const;

    // The matches in question n's texts in field order, each field's from its
    // start; a match of several words is each word's.
    std::vector<TextSpan> matches(const FoldedQuestions& folded, int n) const;
    // The first of them; invalid when there is none.
    TextSpan firstMatch(const FoldedQuestions& folded, int n) const;

    // Question n's texts with `with` in place of every match (or of the match
    // at `only` alone); count 0 when nothing was replaced.
    Replacement replaced(const FoldedQuestions& folded, int n, const QString& with,
                         const TextSpan* only = nullptr) const;

    // Of `replacements` of questions of `folded` by `with`, the ones a save
    // would not keep as made: `with` holds characters the file stores as
    // something else, or a line grows longer than the loader reads.
    struct Unsaved
    {
        int count = 0;
        int first = 0;   // the first such question's number
        QString finding; // and what a check says of it
    };
    static Unsaved unsaved(const FoldedQuestions& folded,
                           const std::vector<Replacement>& replacements, const QString& with);

private:
    struct Term
    {
        QString core;    // the text itself, without the word edges
        QString pattern; // looked for in the folded fields (exact: in the texts)
        // A pattern every question holding `pattern` holds, and that grows as
        // the user types: the base of narrowing ("кот" for the whole word " кот ").
        QString prefix;
        bool startEdge = false; // folded: the match starts at a word's start
        bool endEdge = false;   // and ends at a word's end
        bool operator==(const Term& o) const
        {
            return core == o.core && pattern == o.pattern && prefix == o.prefix &&
                   startEdge == o.startEdge && endEdge == o.endEdge;
        }
    };
    // Question n holds: 0 not every prefix, 1 every prefix but not every
    // pattern, 2 every pattern.
    int level(const FoldedQuestions& folded, int n) const;
    int level(const std::array<QString, 5>& raw, QStringView fields) const;
    QStringView searched(QStringView text, QStringView answers, QStringView all) const;
    void spansIn(const QString& text, int field, const Term& term,
                 std::vector<TextSpan>& out) const;
    // The fields (a bit each) whose folded form holds the one term's pattern.
    unsigned foldedHolding(const FoldedQuestions& folded, int n) const;
    bool narrows(const std::vector<Term>& before, const SearchOptions& optionsBefore) const;

    QString m_typed;
    SearchOptions m_options;
    std::vector<Term> m_terms;
    // What the last search looked for, and its results: the questions holding
    // every prefix (a superset of the found ones, kept for narrowing).
    std::vector<Term> m_searchedTerms;
    SearchOptions m_searchedOptions;
    std::vector<int> m_candidates;
    std::vector<int> m_found;
    int m_generation = -1;
};

} // namespace qb::check
