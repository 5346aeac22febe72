#include "ui/dialogs/BaseWatch.h"

#include "base/mdlData.h"

#include <QGuiApplication>

namespace qb::ui {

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
    m_open = true;
    emit changed();
}

void BaseWatch::tellClosed()
{
    m_folded.clear();
    m_information = {};
    m_open = false;
    ++m_generation;
    emit closed();
}

void BaseWatch::bringUpToDate()
{
    // Closed: what the store still holds is no base (a load that failed).
    if (!m_stale || !m_open)
        return;
    m_stale = false;
    bool changed = m_folded.update(m_store);
    if (m_information != m_store.BaseInformation) {
        m_information = m_store.BaseInformation;
        changed = true;
    }
    if (changed)
        ++m_generation;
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

} // namespace qb::ui
