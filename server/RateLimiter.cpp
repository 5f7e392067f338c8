/*
 * Refills and spends a token bucket in one call, working from elapsed time, with no timer.
 */
#include "server/RateLimiter.h"

#include <algorithm>

namespace Zarvek::Server {

RateLimiter::RateLimiter(double ratePerSecond, double burst, Clock::time_point now)
    : _rate(ratePerSecond), _burst(burst), _tokens(burst), _last(now) {}

bool RateLimiter::TryTake(Clock::time_point now) {
    if (now > _last) {
        const double elapsed = std::chrono::duration<double>(now - _last).count();
        // Capped at the burst: rate 5, burst 10 and 8 tokens after 1 second give 10, not 13.
        _tokens = std::min(_burst, _tokens + elapsed * _rate);
        _last = now;
    }
    if (_tokens < 1.0) {
        return false;
    }
    _tokens -= 1.0;
    return true;
}

} // namespace Zarvek::Server
