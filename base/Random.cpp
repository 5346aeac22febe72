/*
 * Seeds the generator from the clock and holds the shared instance, built on first use.
 */
#include "Random.h"

#include <chrono>

namespace qb {

namespace {
std::uint32_t clockSeed()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // Folds the upper half into the 32 bits that the cast keeps.
    return static_cast<std::uint32_t>(ticks ^ (static_cast<unsigned long long>(ticks) >> 32));
}
} // namespace

Random::Random()
{
    seed(clockSeed());
}

Random& Random::shared()
{
    static Random random;
    return random;
}

} // namespace qb
