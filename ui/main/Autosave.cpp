/*
 * Compares the time since a stored origin with the interval, reading the settings afresh at each
 * call.
 */
#include "ui/main/Autosave.h"

#include "ui/main/Clock.h"

#include "settings/SettingsKeys.h"

namespace qb::ui {

Autosave::Autosave(SettingsStore& settings, Clock& clock) : m_settings(settings), m_clock(clock) {}

float Autosave::now() const
{
    return float(m_clock.secondsSinceMidnight());
}

float Autosave::elapsed() const
{
    return float(double(now()) - double(m_origin));
}

void Autosave::start()
{
    m_origin = now();
}

bool Autosave::due(bool changed, bool messageOpen)
{
    // Past midnight the difference is negative: from 86000 to 100 it is -85900. With an interval
    // of 10 minutes the origin becomes -500, so 600 seconds have elapsed and the save is due at
    // once.
    if (!(elapsed() > 0)) {
        const double interval = keys::number(m_settings, keys::Interval);
        m_origin = float(double(now()) - interval * 60);
    }
    if (!keys::flag(m_settings, keys::TimeSave) || !changed || m_held || m_waits || messageOpen)
        return false;
    const double interval = keys::number(m_settings, keys::Interval);
    return !(float(interval * 60) > elapsed());
}

void Autosave::saved()
{
    m_origin = now();
}

bool Autosave::savesEveryChange() const
{
    return keys::flag(m_settings, keys::AlwaysSave);
}

} // namespace qb::ui
