#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Zarvek::Server {

// Keeps room codes from being found by trying them, across connections: it counts failed
// joins (an unknown or full code, a bad resume token) per client address and for the whole
// server. An address that fails PerAddress times within Window is locked out for a Window,
// twice as long at each repeat (up to MaxLockout); while the whole server has seen more than
// GlobalPerMinute failures in the current minute, an address with a failure on record may not
// join either, so many addresses together cannot go faster than that. Addresses with a clean
// record always join. Time is passed in, so tests drive it without waiting.
class JoinGuard {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::int32_t PerAddress = 10;
        std::chrono::seconds Window{3600};
        std::chrono::seconds MaxLockout{24 * 3600};
        std::int32_t GlobalPerMinute = 60;
    };

    explicit JoinGuard(Limits limits) : _limits(limits) {}

    // Whether a join from address may be looked up now.
    bool Allows(std::string_view address, Clock::time_point now);
    // Records a failed join from address; true when that locked the address out.
    bool Fail(std::string_view address, Clock::time_point now);
    // Forgets the records that no longer matter.
    void Expire(Clock::time_point now);

    std::size_t Records() const { return _records.size(); }

private:
    struct Record {
        std::int32_t Failures = 0;
        Clock::time_point WindowEnd;
        std::int32_t Lockouts = 0;
        Clock::time_point LockedUntil;
        // A repeat offender's history is kept this long after its last lockout.
        Clock::time_point ForgetAt;
    };

    void RollGlobal(Clock::time_point now);

    Limits _limits;
    std::unordered_map<std::string, Record> _records;
    std::int32_t _globalFailures = 0;
    Clock::time_point _globalMinuteEnd;
};

} // namespace Zarvek::Server
