#pragma once

#include <cstdint>
#include <random>

namespace qb {

// Uniform numbers in [0, 1) for the codec's scrambling. Seeded once from the
// clock; tests seed it themselves. A save draws millions of numbers and only
// needs them unpredictable to a reader of the file, so a cheap engine serves.
class Random
{
public:
    Random();
    explicit Random(std::uint32_t seed) { this->seed(seed); }

    void seed(std::uint32_t seed) { m_gen.seed(seed); }

    // k / 2^32 for a fresh 32-bit k.
    double next() { return static_cast<double>(m_gen()) * (1.0 / 4294967296.0); }
    // floor(next() * n) for the same draw, in integers (k * n is exact in a double).
    // Uses the high bits of the draw, the well-mixed ones of this engine.
    std::uint32_t below(std::uint32_t n)
    {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_gen()) * n) >> 32);
    }

    // The generator the program uses when nobody passes one; seeded from the
    // environment's QBE_RANDOM_SEED when that holds a number.
    static Random& shared();

private:
    // Modulus 2^32: one multiply-add per draw, no division.
    std::linear_congruential_engine<std::uint32_t, 1664525u, 1013904223u, 0u> m_gen;
};

} // namespace qb
