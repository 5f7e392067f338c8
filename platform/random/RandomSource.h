#pragma once

#include <cstdint>
#include <random>

#include "platform/base/Vector2.h"

namespace Zarvek::Platform {

// The shared source of random numbers for effects and particles (and any caller that
// wants a seeded, repeatable sequence, such as tests). Built on the Mersenne Twister,
// whose output is fixed by the C++ standard, with its own mapping to floats, integers and
// points: the standard distributions differ between library implementations, these do
// not, so a seed gives the same sequence with any compiler.
class RandomSource {
public:
    // Seeded from the clock, so every run differs.
    RandomSource();
    explicit RandomSource(std::uint32_t seed);

    void Reseed(std::uint32_t seed);

    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform in [a, b], both ends included (also when b < a: then in [b, a]).
    float Range(float a, float b);
    // Uniform integer in [a, b): b is excluded. Returns a when b <= a. Unbiased.
    int Range(int a, int b);
    // Uniform point inside the circle of radius 1 (border included).
    Vector2 InsideUnitCircle();

    // The next raw 32-bit output.
    std::uint32_t NextUInt32() { return static_cast<std::uint32_t>(_engine()); }

    // The mappings behind Value() and Range(float, float), exposed so their ends can be
    // checked: 0 maps to 0 and 2^32 - 1 to exactly 1; unit 0 maps to a and 1 to b.
    static float ToUnit(std::uint32_t bits);
    static float ToRange(float a, float b, float unit);

private:
    std::mt19937 _engine;
};

} // namespace Zarvek::Platform
