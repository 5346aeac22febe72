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
    // Empties number n's five texts and clears its flag; the count is not touched.
    void freeQuest(int n);
    // Frees every number from MaxQuest down to 1 and sets the count to "0".
    void freeAll();
    // Frees every number from MaxQuest down to n + 1; the count is not touched.
    void freeAbove(int n);
    void clearInformation();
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
