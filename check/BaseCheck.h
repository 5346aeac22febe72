#pragma once

#include "base/mdlData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace qb::check {

// One question (or, with number 0, the base as a whole) in one of the checked files.
struct Place
{
    int file = 0; // index in the order the bases were checked
    int number = 0;
};

struct Finding
{
    enum Kind
    {
        Repeat,  // the same question text at `others` too
        Copy,    // a later copy of a repeat: `others` holds its first place
        Answers, // two or more answers the same
        Empty,   // an empty text or answer
        Charset, // characters saving turns into "?" or a space
        Length,  // the file line would be longer than the loader reads
        Count,   // the count text differs from the questions held
        Unreadable,
        Spelling, // a word no dictionary knows, with its suggestions
        Name      // an unknown word that looks like a name rather than a typo
    };
    Kind kind;
    Place place;
    QString message;
    // A repeat's other places, each once, in checking order.
    QList<Place> others;
    // A spelling or name finding's word and its corrections, the best first.
    QString word = {};
    QStringList suggestions = {};
    // A spelling finding's word opens a sentence somewhere in the question.
    bool atSentenceStart = false;
};

// "неизвестное слово «word» (предложения: a, b, c)"; without suggestions the
// word alone.
QString spellingMessage(const QString& word, const QStringList& suggestions);
// The finding of an unknown word of question `place`.
Finding spellingFinding(Place place, const QString& word, const QStringList& suggestions = {});

// "возможно, имя или название «word»"
QString nameMessage(const QString& word);
// The finding of an unknown word of question `place` that looks like a name.
Finding nameFinding(Place place, const QString& word);

// "текст вопроса" for field 0, "верный ответ", "ответ 2" .. "ответ 4" for 1..4.
QString fieldName(int field);
// The findings with one more for every later copy of a repeat ("повторяет" its
// first place), each at its own place, so that every copy can be chosen; in
// the order finish() gives.
std::vector<Finding> withEveryCopy(std::vector<Finding> findings);

// The key "kind" of a finding in JSON output.
QString kindName(Finding::Kind kind);

// The form questions are compared in: letter case folded, "ё" read as "е",
// every run of spaces and punctuation one space, none at either end.
QString foldText(const QString& text);
// Each UTF-16 unit as foldText folds it, 0 for a space or punctuation.
const char16_t* foldingTable();
// The same into `out`, whose buffer is kept for the next text.
void foldInto(QString& out, const QString& text);
// The same after what `out` holds.
void foldAppend(QString& out, const QString& text);

// The character-set findings of `store` alone (texts a save turns partly into
// "?" or spaces), for an import that warns of nothing else.
std::vector<Finding> charsetFindings(const QuestionStore& store);

// What a save makes of one field (0 the question text, 1..4 the answers): the
// characters it stores as something else, and the characters it writes.
struct SavedForm
{
    int altered = 0;
    qsizetype encoded = 0;
};
SavedForm savedForm(const QString& text, int field);
// The length of the file line a question of these fields takes.
qsizetype questionLineLength(const std::array<SavedForm, 5>& fields);
// The findings a save would make of question n holding `fields`: characters
// it stores as something else, and a line longer than the loader reads.
std::vector<Finding> savedFindings(int n, const std::array<QString, 5>& fields);

// What one base holds of findings and repeat keys, before it is numbered among
// the others. Made by BaseChecker::examine, on any thread.
struct BaseResult
{
    static constexpr int Shards = 16; // repeat keys by hash, looked at in parallel
    // A question's folded text, in `keyChars`.
    struct Key
    {
        qsizetype offset;
        qsizetype length;
        int number;
    };
    std::vector<Finding> findings; // place.file still 0
    QString keyChars;              // every folded question text, one after another
    std::array<std::vector<Key>, Shards> keys;
    int held = 0;
};

// Collects the findings of several bases; repeats are looked for across all of
// them, so they are only complete after the last base.
class BaseChecker
{
public:
    // Checks the questions held in `store` (and its information record) as base
    // number `file`, the next one.
    void check(const QuestionStore& store) { take(examine(store)); }
    // The checks of one base on their own: no state is shared, so several bases
    // may be examined at once while others load.
    static BaseResult examine(const QuestionStore& store);
    // Adds an examined base as the next one.
    void take(BaseResult result);
    // A finding from outside the checks (a file that could not be read whole).
    void add(Finding finding) { m_findings.push_back(std::move(finding)); }
    // Every finding by file then question number. A question text held more
    // than once is one finding, at its first place, naming every other place.
    std::vector<Finding> finish();

    int bases() const { return m_bases; }
    int questions() const { return m_questions; }

private:
    struct PlacedKey
    {
        BaseResult::Key key;
        int file;
    };

    std::vector<Finding> m_findings;
    std::vector<QString> m_keyChars;                               // by file
    std::array<std::vector<PlacedKey>, BaseResult::Shards> m_keys; // in checking order
    int m_bases = 0;
    int m_questions = 0;
};

} // namespace qb::check
