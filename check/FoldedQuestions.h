#pragma once

#include "base/mdlData.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <utility>
#include <vector>

namespace qb::check {

// A question kept apart from a copy (of another base of the folder), folded
// as the copy folds its own: the same texts, repeat key and fields.
struct FoldedQuestion
{
    std::array<QString, 5> raw; // the question text, then the four answers
    QString question;           // folded text, the repeat key
    QString fields;             // as FoldedQuestions keeps them
    qsizetype answersAt = 0;    // where the answers start in `fields`

    // Folds `raw`, set already.
    void fold();
    QStringView foldedText() const { return QStringView(fields).left(answersAt - 1); }
    QStringView foldedAnswers() const { return QStringView(fields).mid(answersAt); }
    // Does it hold `needle` (made by foldNeedle), as FoldedQuestions::contains?
    bool contains(const QString& needle, bool folded) const;
};

// A copy of a base's questions with their folded forms, for finding texts and
// repeats while the user types. It is brought up to date from the store on
// request and then refolds only the questions that changed; between updates it
// keeps the texts it was given, whatever the store holds meanwhile (a preview
// loads other files into it).
class FoldedQuestions
{
public:
    FoldedQuestions();
    ~FoldedQuestions();

    // Some numbers' texts and folded forms, shared with this copy, to be made
    // into a copy of their own on another thread while this one changes.
    class Part;
    Part part(const std::vector<int>& numbers) const;
    explicit FoldedQuestions(Part part);
    // Number n takes `texts`, refolding the fields `changed` (all when it was
    // not held).
    void refold(int n, const std::array<QString, 5>& texts, unsigned changed);
    // Slots made elsewhere (ascending numbers) for texts the store is about to
    // hold: the next update of told numbers takes each whose texts the store
    // then holds exactly, instead of refolding them.
    void offer(Part part);

    // Takes over what changed in `store`; true when anything did.
    bool update(const QuestionStore& store);
    // The same where only the questions `numbers` (ascending) may have changed:
    // the rest is not looked at.
    bool update(const QuestionStore& store, const std::vector<int>& numbers);
    // The numbers the last update took a change of, ascending.
    const std::vector<int>& lastChanged() const { return m_changed; }
    // Forgets every question.
    void clear();

    // Held numbers, ascending.
    const std::vector<int>& numbers() const { return m_numbers; }
    bool held(int n) const { return n >= 1 && n <= MaxQuest && m_slots[std::size_t(n)].held; }
    // Field 0 the question text, 1..4 the answers, as the store held them.
    const QString& text(int n, int field) const { return m_slots[std::size_t(n)].raw[field]; }
    const std::array<QString, 5>& texts(int n) const { return m_slots[std::size_t(n)].raw; }
    // Held numbers whose folded question text is `folded`, ascending. The
    // index of them is brought up to date here, not at each update (so not
    // from two threads at once).
    QList<int> numbersOf(const QString& folded) const;

    // Does question n hold `needle` (made by foldNeedle) in its text or an
    // answer? Folded: as foldText folds both; otherwise letter for letter.
    bool contains(int n, const QString& needle, bool folded) const;
    // Question n's folded fields, each between spaces and divided by "\n": all
    // five, the question text alone, or the four answers.
    QStringView foldedFields(int n) const { return m_slots[std::size_t(n)].fields; }
    QStringView foldedText(int n) const
    {
        const Slot& slot = m_slots[std::size_t(n)];
        return QStringView(slot.fields).left(slot.answersAt - 1);
    }
    // Field f (0 the text, 1..4 the answers) folded, between its spaces.
    QStringView foldedField(int n, int f) const
    {
        const Slot& slot = m_slots[std::size_t(n)];
        return QStringView(slot.fields).mid(slot.at[std::size_t(f)] - 1, foldedLength(slot, f) + 2);
    }
    QStringView foldedAnswers(int n) const
    {
        const Slot& slot = m_slots[std::size_t(n)];
        return QStringView(slot.fields).mid(slot.answersAt);
    }

private:
    struct Slot
    {
        bool held = false;
        std::array<QString, 5> raw;
        QString question;              // folded text, the repeat key
        QString fields;                // " text \n answer \n ... " folded: a word at a field's edge
                                       // has a space on both sides, and no needle spans two fields
        qsizetype answersAt = 0;       // where the answers start in `fields`
        std::array<qsizetype, 5> at{}; // where each field's folded text starts
    };
    static constexpr unsigned AllFields = 0x1f;
    // Takes number n as the store holds it; true when that was a change. With
    // `keep`, what it held before goes into m_kept.
    bool follow(int n, const QuestionStore& store, bool keep);
    // The fields (a bit each) of number n the store holds otherwise than
    // `slot`; all when `slot` holds nothing.
    static unsigned changedFields(const Slot& slot, int n, const QuestionStore& store);
    // Number n from the fields `changed` of the store and the rest of `from`
    // (what it held); a number not held yet takes all.
    void take(int n, const QuestionStore& store, unsigned changed, const Slot& from);
    // With `ownCopy` a text held nowhere else is copied (the store's, which a
    // load may rewrite in place).
    void take(int n, const std::array<const QString*, 5>& texts, unsigned changed, const Slot& from,
              bool ownCopy);
    static qsizetype foldedLength(const Slot& slot, int f);
    // Number n's repeat key is looked at again by the next numbersOf.
    void keyChanged(int n);
    void settleKeys() const;
    void drop(int n);
    void listNumbers();

    std::vector<Slot> m_slots; // 0..MaxQuest, [0] unused
    std::vector<int> m_numbers;
    std::vector<int> m_changed;
    // The slots the last update of told numbers replaced: an undo brings
    // their texts back, and they are taken again instead of refolded.
    std::vector<std::pair<int, Slot>> m_kept; // ascending numbers
    // The repeat index, brought up to date by numbersOf: numbers by the key
    // each is listed under, that key, and the numbers whose key may differ.
    mutable QHash<QString, QList<int>> m_byQuestion;
    mutable std::vector<QString> m_listedKey;
    mutable std::vector<int> m_keysToSettle;
    mutable std::vector<bool> m_settling;
};

class FoldedQuestions::Part
{
    friend class FoldedQuestions;
    std::vector<std::pair<int, Slot>> m_slots;
};

// `text` folded for a search: as foldText, but a gap at either end stays one
// space, so "кот " finds the word and not "который". Empty when it holds
// nothing but spaces and punctuation.
QString foldNeedle(const QString& text);

} // namespace qb::check
