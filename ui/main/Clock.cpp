#include "Clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace qb::ui {

double SystemClock::secondsSinceMidnight()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    // to_time_t truncates or rounds depending on the library; take the fraction
    // from the same whole second it reported.
    const double fraction = duration<double>(now - system_clock::from_time_t(t)).count();
    return std::max(0.0, local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction);
}

} // namespace qb::ui
