#include <gtest/gtest.h>

#include "client/services/Heartbeat.h"
#include "client/services/ReconnectBackoff.h"

namespace Zarvek::Client::Services {
namespace {

TEST(Heartbeat, PingsWhenQuietForTheIntervalAndCallsASilentLinkDead) {
    Heartbeat beat;
    beat.Start(100.0);
    // A moment on the clock, whether a ping is due then, and whether the link is silent.
    struct Step {
        double now;
        bool heard;
        bool ping;
        bool silent;
    };
    const Step steps[] = {
        {100.0, false, false, false},
        {104.9, false, false, false},
        {105.0, false, true, false},
        // Once sent, the next is due an interval later, whatever was heard meanwhile.
        {107.0, true, false, false},
        {109.9, false, false, false},
        {110.0, false, true, false},
        {115.0, false, true, false},
        {122.0, false, true, false},
        // Nothing heard since 107: dead after fifteen seconds.
        {122.1, false, false, true},
        {123.0, true, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        if (step.heard) {
            beat.Heard(step.now);
        }
        EXPECT_EQ(beat.PingDue(step.now), step.ping);
        EXPECT_EQ(beat.IsSilent(step.now), step.silent);
    }
    // A new connection starts afresh.
    beat.Start(500.0);
    EXPECT_FALSE(beat.IsSilent(500.0));
    EXPECT_FALSE(beat.PingDue(501.0));
}

TEST(ReconnectBackoff, DoublesFromHalfASecondUpToEightAndStopsAtTheGrace) {
    const double expected[] = {0.5, 1.0, 2.0, 4.0, 8.0, 8.0, 8.0};
    for (int attempt = 0; attempt < static_cast<int>(std::size(expected)); ++attempt) {
        EXPECT_DOUBLE_EQ(ReconnectBackoff::Delay(attempt), expected[attempt]) << attempt;
    }
    EXPECT_DOUBLE_EQ(ReconnectBackoff::Delay(1000), 8.0);
    // Within 60 s the tries stay few: never more than a dozen.
    double elapsed = 0.0;
    int tries = 0;
    while (ReconnectBackoff::WithinGrace(elapsed + ReconnectBackoff::Delay(tries))) {
        elapsed += ReconnectBackoff::Delay(tries);
        ++tries;
    }
    EXPECT_LE(tries, 12);
    EXPECT_GE(tries, 8);
    EXPECT_FALSE(ReconnectBackoff::WithinGrace(60.0));
    EXPECT_TRUE(ReconnectBackoff::WithinGrace(59.9));
}

} // namespace
} // namespace Zarvek::Client::Services
