/*
 * Two tables decide which filters show a finding and which function fills its context menu. A kind
 * without a row in the second gets no actions. Those actions reach the window only through
 * FindingContext.
 */
#include "ui/side/FindingKinds.h"

#include <QMenu>

#include <utility>

using namespace Qt::StringLiterals;

namespace qb::ui {

using Kind = check::Finding::Kind;

const std::vector<FindingFilter>& findingFilters()
{
    // Built on the first call; returned references stay valid until exit.
    static const std::vector<FindingFilter> filters{
        // Names are many in any base, and rarely wrong: shown on their own.
        {u"Все замечания"_s, {}, {Kind::Name}},
        {u"Повторы"_s, {Kind::Repeat, Kind::Copy}},
        {u"Ответы"_s, {Kind::Answers, Kind::Empty}},
        {u"Символы и длины"_s, {Kind::Charset, Kind::Length}},
        {u"Орфография"_s, {Kind::Spelling}},
        {u"Имена и названия"_s, {Kind::Name}},
    };
    return filters;
}

namespace {

using Actions = void (*)(QMenu&, const check::Finding&, FindingContext&);

const std::pair<Kind, Actions> KindActions[] = {
    {Kind::Repeat, addRepeatActions},
    {Kind::Copy, addRepeatActions},
    {Kind::Spelling, addSpellingActions},
    {Kind::Name, addSpellingActions},
};

// A group of hundreds of copies is reached through its entries, not the menu.
constexpr int MaxGoTo = 10;

} // namespace

void addFindingActions(QMenu& menu, const check::Finding& finding, FindingContext& context)
{
    // No break: a kind listed twice would get both rows' actions, in table order.
    for (const auto& [kind, actions] : KindActions) {
        if (kind == finding.kind)
            actions(menu, finding, context);
    }
}

void addRepeatActions(QMenu& menu, const check::Finding& finding, FindingContext& context)
{
    // With 25 others, 10 items are added; with none, the menu stays unchanged.
    const qsizetype shown = std::min<qsizetype>(finding.others.size(), MaxGoTo);
    for (qsizetype i = 0; i < shown; ++i) {
        const int n = finding.others[i].number;
        QAction* go = menu.addAction(u"Перейти к №"_s + QString::number(n));
        // Holds the number by value but the context by reference, which must outlive the menu.
        QObject::connect(go, &QAction::triggered, &menu, [&context, n] { context.choose(n); });
    }
}

} // namespace qb::ui
