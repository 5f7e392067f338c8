/*
 * Seeds the engine and maps its raw outputs to fractions and bounded integers. Both mappings
 * advance the same engine, so the order of calls decides what each returns.
 */
#include "core/SeededRandom.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace Zarvek::Core {

// TimeSeed runs even when a seed is given; its result is then dropped.
SeededRandom::SeededRandom(std::optional<std::uint32_t> seed) : _engine(seed.value_or(TimeSeed())) {}

std::uint32_t SeededRandom::TimeSeed() {
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // Fold the high half in so seeds taken seconds apart still differ in every bit range.
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

double SeededRandom::NextDouble() {
    constexpr double TwoToMinus32 = 1.0 / 4294967296.0;
    return static_cast<double>(static_cast<std::uint32_t>(_engine())) * TwoToMinus32;
}

std::int32_t SeededRandom::NextInt(std::int32_t n) {
    if (n <= 0) {
        throw std::invalid_argument("NextInt needs a positive bound, got " + std::to_string(n) + ".");
    }
    constexpr std::uint64_t Range = std::uint64_t{1} << 32;
    const auto bound = static_cast<std::uint64_t>(n);
    // For n = 3 the limit is 2^32 - 1, so only u = 4294967295 is redrawn; keeping it would favour
    // 0.
    const std::uint64_t limit = Range - Range % bound;
    std::uint64_t u = 0;
    do {
        u = static_cast<std::uint32_t>(_engine());
    } while (u >= limit);
    return static_cast<std::int32_t>(u % bound);
}

} // namespace Zarvek::Core
