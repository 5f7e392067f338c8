/*
 * Counts failed joins per address and across the server, and decides from them whether an address
 * may try again. Fail records failures and sets lockouts, which Allows then consults. Expire drops
 * records past their ForgetAt, and the tally of earlier lockouts goes with them.
 */
#include "server/JoinGuard.h"

#include <algorithm>

namespace Zarvek::Server {

void JoinGuard::RollGlobal(Clock::time_point now) {
    if (now >= _globalMinuteEnd) {
        _globalFailures = 0;
        _globalMinuteEnd = now + std::chrono::minutes(1);
    }
}

bool JoinGuard::Allows(std::string_view address, Clock::time_point now) {
    RollGlobal(now);
    const auto it = _records.find(std::string(address));
    if (it == _records.end()) {
        return true;
    }
    const Record& record = it->second;
    if (now < record.LockedUntil) {
        return false;
    }
    // Beyond the global limit, addresses without a recent failure may still join.
    const bool recentFailures = record.Failures > 0 && now < record.WindowEnd;
    return !(recentFailures && _globalFailures >= _limits.GlobalPerMinute);
}

bool JoinGuard::Fail(std::string_view address, Clock::time_point now) {
    RollGlobal(now);
    ++_globalFailures;
    Record& record = _records[std::string(address)];
    // The window runs from its first failure; later ones do not extend it.
    if (record.Failures == 0 || now >= record.WindowEnd) {
        record.Failures = 0;
        record.WindowEnd = now + _limits.Window;
    }
    ++record.Failures;
    record.ForgetAt = std::max(record.ForgetAt, record.WindowEnd);
    if (record.Failures < _limits.PerAddress) {
        return false;
    }
    // Locked for one window, doubled for every earlier lockout still remembered.
    auto lockout = _limits.Window;
    // With a 60-second window and two remembered lockouts: 60, 120, 240 seconds. Stopping at
    // MaxLockout also keeps the doubling from overflowing.
    for (std::int32_t i = 0; i < record.Lockouts && lockout < _limits.MaxLockout; ++i) {
        lockout *= 2;
    }
    lockout = std::min(lockout, _limits.MaxLockout);
    ++record.Lockouts;
    record.Failures = 0;
    record.LockedUntil = now + lockout;
    record.ForgetAt = record.LockedUntil + _limits.MaxLockout;
    return true;
}

void JoinGuard::Expire(Clock::time_point now) {
    std::erase_if(_records, [now](const auto& entry) { return now >= entry.second.ForgetAt; });
}

} // namespace Zarvek::Server
