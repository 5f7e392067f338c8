#include "platform/random/RandomSource.h"

#include <algorithm>
#include <chrono>

namespace Zarvek::Platform {

namespace {

// Folds a 64-bit clock reading into a well-mixed 32-bit seed (the splitmix64 finaliser),
// so runs started close together still get unrelated sequences.
std::uint32_t ClockSeed() {
    auto x = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    x ^= static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) << 1;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::uint32_t>(x ^ (x >> 31));
}

} // namespace

RandomSource::RandomSource() : _engine(ClockSeed()) {}

RandomSource::RandomSource(std::uint32_t seed) : _engine(seed) {}

void RandomSource::Reseed(std::uint32_t seed) {
    _engine.seed(seed);
}

float RandomSource::Value() {
    return ToUnit(NextUInt32());
}

float RandomSource::Range(float a, float b) {
    return ToRange(a, b, Value());
}

float RandomSource::ToUnit(std::uint32_t bits) {
    // Dividing by 2^32 - 1 (not 2^32) makes both 0 and 1 reachable.
    return static_cast<float>(static_cast<double>(bits) / 4294967295.0);
}

float RandomSource::ToRange(float a, float b, float unit) {
    const double t = unit;
    // Separate statements keep compilers from fusing the multiply-add, which would change
    // the last bit on some targets.
    const double span = static_cast<double>(b) - static_cast<double>(a);
    const double offset = span * t;
    const auto value = static_cast<float>(static_cast<double>(a) + offset);
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

int RandomSource::Range(int a, int b) {
    if (b <= a) {
        return a;
    }
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    // Rejecting the top partial block keeps every result equally likely.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span + 1) % span;
    std::uint32_t x = NextUInt32();
    while (x > limit) {
        x = NextUInt32();
    }
    return static_cast<int>(static_cast<std::int64_t>(a) + x % span);
}

Vector2 RandomSource::InsideUnitCircle() {
    // Rejection from the enclosing square: uniform, and free of library trigonometry whose
    // last bits differ between platforms. About 1.27 tries on average.
    while (true) {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        // Squares of floats are exact in double, so the test is the same everywhere.
        const double xx = static_cast<double>(x) * x;
        const double yy = static_cast<double>(y) * y;
        if (xx + yy <= 1.0) {
            return {x, y};
        }
    }
}

} // namespace Zarvek::Platform
