/*
 * Draws numbers from RandomSource under set seeds and compares them with recorded values, known
 * reference values, range bounds and statistical expectations. With a set seed a statistical test
 * sees the same draws on each run, so it cannot fail by chance once it has passed. The one test
 * that default-constructs its sources asks only that two of them do not agree on all their draws.
 * The range tests run many draws per table row through value-parameterised suites, whose rows
 * carry the name shown in the test output.
 */
#include "platform/random/RandomSource.h"

#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>
#include <ostream>

namespace Zarvek::Platform {
namespace {

// --- Determinism ----------------------------------------------------------------------------

// A fixed sequence recorded once: any change of engine or mapping (or a compiler that
// computes the mapping differently) shows here.
TEST(RandomSource, SeedGivesAFixedSequence) {
    // All the draws below come from one generator, so their order is part of the expectation:
    // adding, removing or moving a call shifts the results after it. Floats are compared exactly
    // on purpose, since a difference in the last bit already means another sequence.
    RandomSource random(20240611u);
    EXPECT_EQ(random.NextUInt32(), 2280596194u);
    EXPECT_EQ(random.NextUInt32(), 3479267494u);
    EXPECT_EQ(random.NextUInt32(), 925755160u);
    EXPECT_EQ(random.Value(), 0.901283741f);
    EXPECT_EQ(random.Value(), 0.75878334f);
    EXPECT_EQ(random.Value(), 0.215314746f);
    EXPECT_EQ(random.Range(0, 8), 5);
    EXPECT_EQ(random.Range(0, 8), 2);
    EXPECT_EQ(random.Range(0, 8), 6);
    EXPECT_EQ(random.Range(0, 8), 2);
    EXPECT_EQ(random.Range(0.4f, 0.7f), 0.495517462f);
    EXPECT_EQ(random.Range(0.4f, 0.7f), 0.611548066f);
    EXPECT_EQ(random.InsideUnitCircle(), Vector2(-0.489162028f, -0.793186843f));
    EXPECT_EQ(random.InsideUnitCircle(), Vector2(0.917291641f, -0.086464107f));
}

// 5489 is the default seed of std::mt19937, so passing it explicitly gives the default-seeded
// engine. The check holds only if NextUInt32 hands out the raw engine output, one step per call,
// with nothing drawn beforehand.
TEST(RandomSource, EngineIsTheStandardMersenneTwister) {
    // The standard fixes the 10000th output of a default-seeded mt19937.
    RandomSource random(5489u);
    std::uint32_t last = 0;
    for (int i = 0; i < 10000; ++i) {
        last = random.NextUInt32();
    }
    EXPECT_EQ(last, 4123659995u);
}

// The 20 values drawn after Reseed must repeat the first 20, so reseeding has to reset the whole
// engine state. The source seeded with 8 may still match now and then: with 1000 possible values,
// about 0.02 matches are expected in 20 draws, so fewer than 5 is a generous limit.
TEST(RandomSource, ReseedRestartsAndOtherSeedsDiffer) {
    RandomSource a(7u);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(a.Range(0, 1000));
    }
    a.Reseed(7u);
    RandomSource b(8u);
    int same = 0;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(a.Range(0, 1000), first[static_cast<std::size_t>(i)]);
        same += b.Range(0, 1000) == first[static_cast<std::size_t>(i)] ? 1 : 0;
    }
    EXPECT_LT(same, 5);
}

// This fails only when all eight 32-bit draws agree, so a single chance match does no harm.
TEST(RandomSource, DefaultConstructedSourcesDiffer) {
    RandomSource a;
    RandomSource b;
    int same = 0;
    for (int i = 0; i < 8; ++i) {
        same += a.NextUInt32() == b.NextUInt32() ? 1 : 0;
    }
    EXPECT_LT(same, 8);
}

// --- Integer ranges ----------------------------------------------------------------------------

// Bounds of one integer range row.
struct IntCase {
    // Used as the test name suffix, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    int a;
    int b;
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << c.name;
}

class RandomSourceIntRange : public testing::TestWithParam<IntCase> {};

TEST_P(RandomSourceIntRange, StaysInHalfOpenRange) {
    const IntCase& c = GetParam();
    RandomSource random(99u);
    for (int i = 0; i < 20000; ++i) {
        const int value = random.Range(c.a, c.b);
        // An empty or reversed range has no value to pick and must return its first bound:
        // Range(5, 5) gives 5 and Range(7, 2) gives 7.
        if (c.b <= c.a) {
            ASSERT_EQ(value, c.a);
        } else {
            ASSERT_GE(value, c.a);
            ASSERT_LT(value, c.b);
        }
    }
}

// WholeIntRange spans 2^32 - 1 values, which does not fit in an int, so a width computed as b - a
// in int would overflow. SingleValue can only give 4, because the upper bound is left out.
INSTANTIATE_TEST_SUITE_P(Cases, RandomSourceIntRange,
                         testing::Values(IntCase{"SmallSpan", 0, 3}, IntCase{"SingleValue", 4, 5},
                                         IntCase{"Negative", -5, -1}, IntCase{"AcrossZero", -2, 2},
                                         IntCase{"EmptyGivesA", 5, 5}, IntCase{"ReversedGivesA", 7, 2},
                                         IntCase{"WholeIntRange", INT_MIN, INT_MAX}),
                         [](const testing::TestParamInfo<IntCase>& info) { return info.param.name; });

TEST(RandomSource, IntegerRangeIsUniform) {
    // 64 cells: the shuffle of an empty board. Each count should be near 1000.
    RandomSource random(3u);
    std::map<int, int> counts;
    for (int i = 0; i < 64000; ++i) {
        ++counts[random.Range(0, 64)];
    }
    // The map holds only values that were drawn, so 64 entries mean that no cell was missed.
    ASSERT_EQ(counts.size(), 64u);
    double chiSquare = 0.0;
    for (const auto& [value, count] : counts) {
        // Each cell adds its squared distance from 1000 divided by 1000: a count of 1030 adds 900
        // / 1000 = 0.9.
        chiSquare += (count - 1000.0) * (count - 1000.0) / 1000.0;
    }
    EXPECT_LT(chiSquare, 110.0) << "63 degrees of freedom; 110 is far beyond the 99.9th percentile";
}

// --- Float ranges ------------------------------------------------------------------------------

TEST(RandomSource, UnitMappingReachesBothEnds) {
    // The largest 32-bit input must map to exactly 1, so the unit interval is closed at both ends,
    // unlike the integer ranges.
    EXPECT_EQ(RandomSource::ToUnit(0u), 0.0f);
    EXPECT_EQ(RandomSource::ToUnit(UINT32_MAX), 1.0f);
    EXPECT_EQ(RandomSource::ToRange(0.1f, 0.7f, 0.0f), 0.1f);
    EXPECT_EQ(RandomSource::ToRange(0.1f, 0.7f, 1.0f), 0.7f);
    // Plain a + (b - a) * t cannot pass here: near 3.3 floats are about 2.4e-7 apart, too coarse
    // for the sum to land exactly on 1.0e-3f. The upper end has to come out exact all the same.
    EXPECT_EQ(RandomSource::ToRange(-3.3f, 1.0e-3f, 1.0f), 1.0e-3f);
}

// Bounds of one float range row.
struct FloatCase {
    const char* name;
    float a;
    float b;
};

void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << c.name;
}

class RandomSourceFloatRange : public testing::TestWithParam<FloatCase> {};

TEST_P(RandomSourceFloatRange, StaysInClosedRange) {
    const FloatCase& c = GetParam();
    // The bounds may be given in either order, so they are sorted first. For the Point row both
    // are 2, which forces each draw to be exactly 2.
    const float low = std::fmin(c.a, c.b);
    const float high = std::fmax(c.a, c.b);
    RandomSource random(11u);
    for (int i = 0; i < 20000; ++i) {
        const float value = random.Range(c.a, c.b);
        ASSERT_GE(value, low);
        ASSERT_LE(value, high);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomSourceFloatRange,
                         testing::Values(FloatCase{"Speeds", 30.0f, 70.0f},
                                         FloatCase{"Durations", 0.4f, 0.7f},
                                         FloatCase{"Symmetric", -1.0f, 1.0f},
                                         FloatCase{"Reversed", 1.0f, -1.0f}, FloatCase{"Point", 2.0f, 2.0f}),
                         [](const testing::TestParamInfo<FloatCase>& info) { return info.param.name; });

TEST(RandomSource, ValueAveragesOneHalf) {
    RandomSource random(5u);
    double sum = 0.0;
    for (int i = 0; i < 100000; ++i) {
        sum += random.Value();
    }
    // The mean of 100000 uniform draws has a standard error of about 0.0009, so 0.005 leaves more
    // than five of them.
    EXPECT_NEAR(sum / 100000.0, 0.5, 0.005);
}

// --- Unit circle ------------------------------------------------------------------------------

TEST(RandomSource, InsideUnitCircleIsUniformOverTheDisc) {
    RandomSource random(17u);
    constexpr int N = 100000;
    int innerHalf = 0;
    double sumX = 0.0, sumY = 0.0;
    for (int i = 0; i < N; ++i) {
        const Vector2 p = random.InsideUnitCircle();
        // The squares are taken in double, where the product of two floats is exact, so float
        // rounding cannot hide a point lying just outside the circle.
        ASSERT_LE(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y, 1.0);
        innerHalf += p.Length() < 0.5f ? 1 : 0;
        sumX += p.x;
        sumY += p.y;
    }
    // Uniform over the area puts a quarter inside radius 0.5 (a uniform radius would put half).
    EXPECT_NEAR(static_cast<double>(innerHalf) / N, 0.25, 0.01);
    // Means near zero rule out a lean to one side, which the radius count above would not notice.
    EXPECT_NEAR(sumX / N, 0.0, 0.01);
    EXPECT_NEAR(sumY / N, 0.0, 0.01);
}

} // namespace
} // namespace Zarvek::Platform
