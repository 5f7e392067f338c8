/*
 * Checks how FrameClock turns raw frame times into capped, scaled deltas and running totals. The
 * table feeds one raw delta and one scale to a new clock, so after a single Advance the totals
 * must equal the deltas. The separate tests cover an hour of frames and a scale that is not a
 * number.
 */
#include "platform/time/FrameClock.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <ostream>

namespace Zarvek::Platform {
namespace {

// One raw delta and time scale with the deltas the clock must report for them.
struct AdvanceCase {
    const char* name;
    float raw;
    float scale;
    float expectedUnscaled;
    float expectedScaled;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes.
void PrintTo(const AdvanceCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameClockAdvance : public testing::TestWithParam<AdvanceCase> {};

TEST_P(FrameClockAdvance, CapsAndScalesTheDelta) {
    const AdvanceCase& c = GetParam();
    FrameClock clock;
    clock.SetTimeScale(c.scale);
    clock.Advance(c.raw);
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), c.expectedUnscaled);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), c.expectedScaled);
    EXPECT_DOUBLE_EQ(clock.UnscaledTime(), c.expectedUnscaled);
    EXPECT_DOUBLE_EQ(clock.Time(), c.expectedScaled);
    EXPECT_EQ(clock.FrameCount(), 1u);
}

constexpr float Cap = FrameClock::MaxDelta;
constexpr float Inf = std::numeric_limits<float>::infinity();

// The order of cap and scale shows in the 2.5 s case at half scale: capping first gives half the
// cap, whereas scaling first gives 1.25 and then the full cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameClockAdvance,
    testing::Values(AdvanceCase{"Normal", 1.0f / 60.0f, 1.0f, 1.0f / 60.0f, 1.0f / 60.0f},
                    AdvanceCase{"StallIsCapped", 2.5f, 1.0f, Cap, Cap},
                    AdvanceCase{"CapAppliesBeforeScale", 2.5f, 0.5f, Cap, Cap * 0.5f},
                    AdvanceCase{"ScaleZeroFreezesScaledTimeOnly", 0.1f, 0.0f, 0.1f, 0.0f},
                    AdvanceCase{"NegativeRawCountsAsZero", -0.5f, 1.0f, 0.0f, 0.0f},
                    AdvanceCase{"InfiniteRawCountsAsZero", Inf, 1.0f, 0.0f, 0.0f},
                    AdvanceCase{"NegativeScaleStopsTime", 0.1f, -2.0f, 0.1f, 0.0f}),
    [](const testing::TestParamInfo<AdvanceCase>& info) { return info.param.name; });

TEST(FrameClock, TotalsAccumulateWithoutFloatDrift) {
    FrameClock clock;
    for (int i = 0; i < 60 * 60 * 60; ++i) { // one hour at 60 frames per second
        clock.Advance(1.0f / 60.0f);
    }
    EXPECT_EQ(clock.FrameCount(), 216000u);
    // The float 1/60 is off by less than 1e-9, which over 216000 frames stays within 1e-3. A float
    // total near 3600 moves in steps of about 2.4e-4 and would round every frame's share.
    EXPECT_NEAR(clock.UnscaledTime(), 3600.0, 1e-3);
    EXPECT_NEAR(clock.Time(), 3600.0, 1e-3);
}

TEST(FrameClock, NonFiniteTimeScaleIsTreatedAsZero) {
    FrameClock clock;
    clock.SetTimeScale(std::nanf(""));
    EXPECT_EQ(clock.TimeScale(), 0.0f);
}

} // namespace
} // namespace Zarvek::Platform
