#pragma once

#include <QString>

#include <array>
#include <vector>

namespace qb {

constexpr int MaxQuest = 30000;

// Positions of BaseInformation.
enum InfoField
{
    Author = 1,
    Compositor = 2,
    Description = 3,
    Year = 4,
    Site = 5,
    Version = 6
};

// One number's record: what a change to it took away and its undo puts back.
struct QuestionRecord
{
    QString text;
    std::array<QString, 4> versions;
    bool ready = false;
    bool operator==(const QuestionRecord& o) const
    {
        return text == o.text && versions == o.versions && ready == o.ready;
    }
};

// Every number's record and the count (element 0 of the texts), held outside the
// store. A change to the whole base and its undo swap them with the store's.
struct QuestionRecords
{
    // All numbers free and the count "0".
    QuestionRecords();
    std::vector<QString> texts;
    std::vector<std::array<QString, 4>> versions;
    std::vector<char> ready;
};

// The one open question base (module mdlData). Question numbers run 1..MaxQuest;
// a free number has five empty texts. QuestText[0] holds the number of held
// questions as decimal text.
class QuestionStore
{
public:
    QuestionStore();

    std::vector<QString> QuestText;                    // 0..MaxQuest
    std::vector<std::array<QString, 4>> QuestVersions; // 0..MaxQuest, [0] unused
    std::vector<char> QuestReady;                      // 0..MaxQuest, [0] unused
    std::array<QString, 7> BaseInformation;            // 1..6, [0] unused
    std::array<QString, 7> BaseInformationCopy;

    // Numeric value of element 0 (leading decimal number; empty text is 0).
    int count() const;
    void setCount(int n) { QuestText[0] = QString::number(n); }

    bool isReady(int n) const { return QuestReady[n] != 0; }
    // Field f of number n: 0 the question's text, 1..4 its answers.
    QString& field(int n, int f) { return f == 0 ? QuestText[n] : QuestVersions[n][f - 1]; }
    const QString& field(int n, int f) const
    {
        return f == 0 ? QuestText[n] : QuestVersions[n][f - 1];
    }
    // Empties number n's five texts and clears its flag; the count is not touched.
    void freeQuest(int n);
    // Frees every number from MaxQuest down to 1 and sets the count to "0".
    void freeAll();
    // Frees every number from MaxQuest down to n + 1; the count is not touched.
    void freeAbove(int n);
    void clearInformation();

    QuestionRecord record(int n) const;
    void setRecord(int n, const QuestionRecord& record);
    // Exchanges the store's records and count with `other` without copying them.
    void swapRecords(QuestionRecords& other);
    // Author to Site all empty (Version aside: every save sets it), so a save
    // writes no information section.
    bool informationEmpty() const;
    // Lowest free number, or MaxQuest when every number is held.
    int lowestFree() const;
};

// Leading decimal number of a text, as every reader of numbers typed or stored
// by people takes it: the longest leading part that forms a decimal number
// (leading spaces and tabs skipped, optional sign, digits, optional "." and
// fraction digits; no exponent). Text without such a part gives 0: "12abc" ->
// 12, " 12" -> 12, "-3.5min" -> -3.5, "1e3" -> 1, "abc", "" and "." -> 0.
double leadingNumber(const QString& text);

} // namespace qb
