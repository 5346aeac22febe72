#pragma once

namespace qb::ui {

// Local wall-clock time for the autosave. Tests install a clock they can set.
class Clock
{
public:
    virtual ~Clock() = default;
    // Seconds since local midnight, with fraction; restarts at 0 at midnight.
    virtual double secondsSinceMidnight() = 0;
};

class SystemClock : public Clock
{
public:
    double secondsSinceMidnight() override;
};

} // namespace qb::ui
