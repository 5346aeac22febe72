/*
 * Gathers notices that the base changed and puts off the comparing until somebody asks.
 * tellChanged() only marks what is stale and signals; folded(), generation() and changedSince()
 * first go through bringUpToDate(), which refolds and, on a real difference, raises the generation
 * and logs the numbers. A reader keeps the generation it last saw and later asks what changed
 * since.
 */
#include "ui/side/BaseWatch.h"

#include "base/mdlData.h"

#include <QGuiApplication>

#include <algorithm>
#include <iterator>

namespace qb::ui {

namespace {

// A log longer than a base's worth of numbers is no cheaper than a new look.
constexpr std::size_t LogLimit = std::size_t(MaxQuest);

} // namespace

BaseWatch::BaseWatch(QuestionStore& store) : m_store(store)
{
    // Back from another program, which may have changed the folder's bases
    // where no watch of the system tells of it (a network folder).
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        m_collection.rescan();
                });
}

void BaseWatch::tellChanged()
{
    m_stale = true;
    m_staleAll = true;
    m_staleNumbers.clear();
    m_open = true;
    emit changed();
}

void BaseWatch::tellChanged(const std::vector<int>& numbers)
{
    // A pending full look already covers these numbers. Otherwise they join the earlier ones: {2,
    // 5} and then {5, 9} gives {2, 5, 9}. set_union needs both lists ascending.
    if (!m_stale || !m_staleAll) {
        std::vector<int> merged;
        std::set_union(m_staleNumbers.begin(), m_staleNumbers.end(), numbers.begin(), numbers.end(),
                       std::back_inserter(merged));
        m_staleNumbers = std::move(merged);
        m_staleAll = false;
    }
    m_stale = true;
    m_open = true;
    emit changed();
}

void BaseWatch::tellClosed()
{
    m_folded.clear();
    m_information = {};
    m_open = false;
    ++m_generation;
    m_log.clear();
    m_logged = 0;
    // The log starts at the new generation, so changedSince() answers false for every generation
    // from before the closing.
    m_logStart = m_generation;
    emit closed();
}

void BaseWatch::bringUpToDate()
{
    // Closed: what the store still holds is no base (a load that failed).
    if (!m_stale || !m_open)
        return;
    m_stale = false;
    bool changed = m_staleAll ? m_folded.update(m_store) : m_folded.update(m_store, m_staleNumbers);
    m_staleAll = true;
    m_staleNumbers.clear();
    if (m_information != m_store.BaseInformation) {
        m_information = m_store.BaseInformation;
        changed = true;
    }
    if (!changed)
        return;
    ++m_generation;
    const std::vector<int>& numbers = m_folded.lastChanged();
    m_log.emplace_back(m_generation, numbers);
    m_logged += numbers.size();
    while (m_logged > LogLimit && !m_log.empty()) {
        m_logged -= m_log.front().second.size();
        // A reader at the dropped generation already has its change. With 5, 6 and 7 logged,
        // dropping 5 still answers for 5, but no longer for 4.
        m_logStart = m_log.front().first;
        m_log.erase(m_log.begin());
    }
}

const check::FoldedQuestions& BaseWatch::folded()
{
    bringUpToDate();
    return m_folded;
}

int BaseWatch::generation()
{
    bringUpToDate();
    return m_generation;
}

bool BaseWatch::changedSince(int generation, std::vector<int>& numbers)
{
    bringUpToDate();
    numbers.clear();
    if (generation < m_logStart || generation > m_generation)
        return false;
    for (const auto& [at, changed] : m_log) {
        if (at <= generation)
            continue;
        // A number changed in several generations is listed once.
        std::vector<int> merged;
        std::set_union(numbers.begin(), numbers.end(), changed.begin(), changed.end(),
                       std::back_inserter(merged));
        numbers = std::move(merged);
    }
    return true;
}

} // namespace qb::ui
