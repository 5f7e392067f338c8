/*
 * Holds a seeded random generator to the output of std::mt19937: reals are the raw 32-bit output
 * over two to the 32nd, and integers start from the same first output. The other tests check
 * ranges, an even spread, repeatability and the exception for bounds below one.
 */
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/SeededRandom.h"

namespace Zarvek::Core {
namespace {

// The engine's sequence is fixed by the standard (5489 is its default seed, first output
// 3499211612), so these figures hold on every compiler and library.
TEST(SeededRandom, RealsAreTheEngineOutputOverTwoToThe32) {
    SeededRandom rng(5489u);
    EXPECT_EQ(rng.NextDouble(), 3499211612.0 / 4294967296.0);
    std::mt19937 engine(5489u);
    // The generator under test has already used its first output, so the reference engine skips
    // one to line up.
    engine.discard(1);
    for (int i = 0; i < 1000; ++i) {
        const double expected = static_cast<double>(engine()) / 4294967296.0;
        const double got = rng.NextDouble();
        ASSERT_EQ(got, expected);
        ASSERT_GE(got, 0.0);
        ASSERT_LT(got, 1.0);
    }
}

TEST(SeededRandom, IntegersStayInRangeAndFollowTheEngine) {
    SeededRandom rng(5489u);
    EXPECT_EQ(rng.NextInt(10), static_cast<std::int32_t>(3499211612u % 10u));
    const std::int32_t bounds[] = {1, 2, 3, 7, 64, 1000003, 2147483647};
    for (std::int32_t n : bounds) {
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t v = rng.NextInt(n);
            ASSERT_GE(v, 0) << n;
            ASSERT_LT(v, n) << n;
        }
    }
}

TEST(SeededRandom, EveryValueOfASmallRangeTurnsUp) {
    SeededRandom rng(99u);
    int seen[6] = {};
    for (int i = 0; i < 6000; ++i) {
        ++seen[rng.NextInt(6)];
    }
    // 6000 draws over six values give about 1000 each; the fixed seed makes the counts the same on
    // every run.
    for (int count : seen) {
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
}

TEST(SeededRandom, SameSeedSameSequenceAndBadBoundsThrow) {
    SeededRandom a(42u);
    SeededRandom b(42u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.NextInt(64), b.NextInt(64));
        ASSERT_EQ(a.NextDouble(), b.NextDouble());
    }
    EXPECT_THROW(a.NextInt(0), std::invalid_argument);
    EXPECT_THROW(a.NextInt(-3), std::invalid_argument);
}

} // namespace
} // namespace Zarvek::Core
