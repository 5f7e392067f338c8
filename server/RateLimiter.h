#pragma once

#include <chrono>

namespace Zarvek::Server {

// A token bucket that bounds how many messages one connection may send: Burst messages at
// once, refilled at Rate per second. Each session owns one and asks it for every incoming
// message; a connection that runs dry is dropped as a flood. Time is passed in, so tests can
// drive it without waiting.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double ratePerSecond, double burst, Clock::time_point now);

    // Takes one token; false when none is left.
    bool TryTake(Clock::time_point now);

private:
    double _rate;
    double _burst;
    double _tokens;
    Clock::time_point _last;
};

} // namespace Zarvek::Server
