/*
 * Drives a token bucket with made-up time points, so refilling is checked exactly and without
 * waiting. The limiter takes a rate per second, a burst and a start time.
 */
#include <gtest/gtest.h>

#include "server/RateLimiter.h"

namespace Zarvek::Server {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, AllowsTheBurstThenTheRateAndNoMore) {
    const auto t0 = RateLimiter::Clock::time_point{} + 100s;
    RateLimiter limiter(10.0, 3.0, t0);
    EXPECT_TRUE(limiter.TryTake(t0));
    EXPECT_TRUE(limiter.TryTake(t0));
    EXPECT_TRUE(limiter.TryTake(t0));
    EXPECT_FALSE(limiter.TryTake(t0)) << "the burst is spent";
    // 50 ms at 10 per second is 0.5 of a token.
    EXPECT_FALSE(limiter.TryTake(t0 + 50ms)) << "half a token has come back";
    EXPECT_TRUE(limiter.TryTake(t0 + 100ms));
    EXPECT_FALSE(limiter.TryTake(t0 + 100ms));
}

TEST(RateLimiter, ALongPauseRefillsOnlyUpToTheBurst) {
    const auto t0 = RateLimiter::Clock::time_point{} + 100s;
    RateLimiter limiter(10.0, 2.0, t0);
    EXPECT_TRUE(limiter.TryTake(t0));
    EXPECT_TRUE(limiter.TryTake(t0));
    // An hour would earn 36,000 tokens; only 2 are kept.
    const auto later = t0 + 1h;
    EXPECT_TRUE(limiter.TryTake(later));
    EXPECT_TRUE(limiter.TryTake(later));
    EXPECT_FALSE(limiter.TryTake(later));
}

TEST(RateLimiter, TimeGoingBackwardsGivesNothingBack) {
    const auto t0 = RateLimiter::Clock::time_point{} + 100s;
    RateLimiter limiter(10.0, 1.0, t0);
    EXPECT_TRUE(limiter.TryTake(t0));
    EXPECT_FALSE(limiter.TryTake(t0 - 10s));
    // Had the step back moved the reference time, 10.05 seconds would count here and a token would
    // be granted.
    EXPECT_FALSE(limiter.TryTake(t0 + 50ms));
}

} // namespace
} // namespace Zarvek::Server
