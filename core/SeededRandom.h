#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace Zarvek::Core {

// The bot's pseudo-random generator: one instance per bot, so its sequence runs on across
// moves and across restarts of a match series. It is the 32-bit Mersenne Twister
// (std::mt19937), whose output sequence the C++ standard fixes, and the mappings below are our
// own, so one seed gives the same draws, and the same bot moves, with every compiler and
// standard library (the std::uniform_*_distribution classes do not promise that).
//
// - NextDouble: one 32-bit output u, returned as u / 2^32, exact in a double and in [0, 1).
// - NextInt(n): draws 32-bit outputs u until u < 2^32 - (2^32 mod n), the largest multiple of
//   n that fits, and returns u mod n; every value in [0, n) is equally likely. It draws at
//   least once, also for n = 1.
//
// Without a seed it is seeded from the system clock, so play differs from run to run.
class SeededRandom {
public:
    explicit SeededRandom(std::optional<std::uint32_t> seed = std::nullopt);

    double NextDouble();
    // n must be positive; otherwise std::invalid_argument.
    std::int32_t NextInt(std::int32_t n);

private:
    static std::uint32_t TimeSeed();

    std::mt19937 _engine;
};

} // namespace Zarvek::Core
