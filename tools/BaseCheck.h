#pragma once

#include "base/mdlData.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace qb::tool {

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
        Repeat,  // same question text elsewhere (`others`)
        Answers, // two or more answers the same
        Empty,   // an empty text or answer
        Charset, // characters saving turns into "?" or a space
        Length,  // the file line would be longer than the loader reads
        Count,   // the count text differs from the questions held
        Unreadable
    };
    Kind kind;
    Place place;
    QString message;
    QList<Place> others;
};

// The key "kind" of a finding in JSON output.
QString kindName(Finding::Kind kind);

// The form questions are compared in: letter case folded, "ё" read as "е",
// every run of spaces and punctuation one space, none at either end.
QString foldText(const QString& text);

// The character-set findings of `store` alone (texts a save turns partly into
// "?" or spaces), for an import that warns of nothing else.
std::vector<Finding> charsetFindings(const QuestionStore& store);

// Collects the findings of several bases; repeats are looked for across all of
// them, so they are only complete after the last base.
class BaseChecker
{
public:
    // Checks the questions held in `store` (and its information record) as base
    // number `file`, the next one.
    void check(const QuestionStore& store);
    // A finding from outside the checks (a file that could not be read whole).
    void add(Finding finding) { m_findings.push_back(std::move(finding)); }
    // Every finding, repeats included, by file then question number.
    std::vector<Finding> finish();

    int bases() const { return m_bases; }
    int questions() const { return m_questions; }

private:
    void checkQuestion(const QuestionStore& store, int n);
    void checkInformation(const QuestionStore& store);

    std::vector<Finding> m_findings;
    QHash<QString, QList<Place>> m_texts; // folded question text -> its places
    int m_bases = 0;
    int m_questions = 0;
};

} // namespace qb::tool
