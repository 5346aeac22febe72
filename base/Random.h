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

    void seed(std::uint32_t seed) { m_gen.seed(seed % Modulus == 0 ? 1 : seed % Modulus); }

    // k / 2^31 for a fresh k in [0, 2^31 - 2).
    double next() { return static_cast<double>(draw()) * (1.0 / 2147483648.0); }
    // floor(next() * n) for the same draw, in integers (k * n is exact in a double).
    std::uint32_t below(std::uint32_t n)
    {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(draw()) * n) >> 31);
    }

    // The generator the program uses when nobody passes one.
    static Random& shared();

private:
    static constexpr std::uint32_t Modulus = 2147483647u;
    std::uint32_t draw() { return static_cast<std::uint32_t>(m_gen() - 1); }

    std::minstd_rand m_gen;
};

} // namespace qb
