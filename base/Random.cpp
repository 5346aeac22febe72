#include "Random.h"

#include <QString>
#include <QtGlobal>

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
    // QBE_RANDOM_SEED fixes the draws, so that two builds (or two systems)
    // write the same bytes from the same input and can be compared.
    static Random random = [] {
        bool ok = false;
        const auto fixed = qEnvironmentVariable("QBE_RANDOM_SEED").toUInt(&ok);
        return ok ? Random(fixed) : Random();
    }();
    return random;
}

} // namespace qb
