#pragma once

#include "check/BaseCheck.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace qb::spell {
class Speller;
} // namespace qb::spell

namespace qb::ui {

class DialogHost;

// What the check window does with each kind of finding: the entry of its
// "Показывать" list a kind falls under, and the actions of the kind's context
// menu besides "Изменить..." and "Удалить". A new kind adds its filter and its
// actions to the tables in FindingKinds.cpp.

struct FindingFilter
{
    QString caption;
    QList<check::Finding::Kind> kinds; // none: every kind but the `hidden`
    QList<check::Finding::Kind> hidden = {};

    bool shows(check::Finding::Kind kind) const
    {
        return kinds.isEmpty() ? !hidden.contains(kind) : kinds.contains(kind);
    }
};
// The entries of "Показывать", "Все замечания" first.
const std::vector<FindingFilter>& findingFilters();

// What a finding's actions work with: the check window, seen narrowly.
class FindingContext
{
public:
    virtual DialogHost& host() = 0;
    virtual spell::Speller& speller() = 0;
    // The window, as the owner of what an action shows (a message).
    virtual QWidget* window() = 0;
    // Shows question n in the main window and selects its first entry.
    virtual void choose(int n) = 0;
    // Takes from the list every finding `drop` says, keeping the place.
    virtual void dropFindings(const std::function<bool(const check::Finding&)>& drop) = 0;
    // The word was just added to the user's dictionary: Ctrl+Z takes it out.
    virtual void wordAdded(const QString& word) = 0;

protected:
    ~FindingContext() = default;
};

// An unknown word's finding: a misspelling or a probable name.
inline bool isWordFinding(const check::Finding& f)
{
    return f.kind == check::Finding::Spelling || f.kind == check::Finding::Name;
}

// Adds the actions of `finding`'s kind to `menu`; nothing for a kind without.
void addFindingActions(QMenu& menu, const check::Finding& finding, FindingContext& context);

// The actions of each kind that has some.
// A repeat and its copies: "Перейти к №N" for each other copy.
void addRepeatActions(QMenu& menu, const check::Finding& finding, FindingContext& context);
// An unknown word or a probable name (FindingSpelling.cpp): "Пропустить везде"
// and "Добавить в словарь", each taking away every entry of the word.
void addSpellingActions(QMenu& menu, const check::Finding& finding, FindingContext& context);

} // namespace qb::ui
