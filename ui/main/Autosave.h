#pragma once

namespace qb {
class SettingsStore;
} // namespace qb

namespace qb::ui {

class Clock;

// When the base is saved without the user asking: every "Interval" minutes
// while "TimeSave" is on, counted on the local clock from the start or the
// last timed save, and after every change while "AlwaysSave" is. The window
// runs the save; this says when.
class Autosave
{
public:
    Autosave(SettingsStore& settings, Clock& clock);

    // Start-up: the interval starts now.
    void start();
    // One tick. Puts the origin one interval back where midnight passed (or the
    // clock stood still); then true when the timed save is due for a base with
    // changes (`changed`) and nothing holds it. `messageOpen`: a message box
    // is open, whose question the save would answer before the user does, or
    // over which it would put its own failure.
    bool due(bool changed, bool messageOpen);
    // The timed save ran: the next interval starts now.
    void saved();

    // A change was made: a save that could not write the base as it was may
    // try the new one.
    void changed() { m_waits = false; }
    // Every change is saved at once.
    bool savesEveryChange() const;
    // A save ended leaving changes behind (a failure, or no file chosen): the
    // timed save waits for the next change instead of trying every tick.
    void saveEnded(bool changesLeft) { m_waits = changesLeft; }

    // A dialog holds working values in the window's fields: nothing is saved
    // or copied meanwhile.
    bool held() const { return m_held; }
    void setHeld(bool held) { m_held = held; }

    // The origin of the interval, seconds since midnight.
    float origin() const { return m_origin; }

private:
    // The clock is read as a 32-bit float, as the origin is stored: a clock
    // that has not moved since the origin was taken has elapsed exactly 0.
    float now() const;
    float elapsed() const;

    SettingsStore& m_settings;
    Clock& m_clock;
    float m_origin = 0;
    bool m_held = false;
    bool m_waits = false;
};

} // namespace qb::ui
