#pragma once

namespace Zarvek::Platform {

// One timed wait of a routine, as produced by NextFrame(), WaitSeconds() and
// WaitSecondsUnscaled() and consumed by `co_await` inside a Routine body. A plain value;
// the scheduler turns it into "resume in the first frame in which the wait is over".
struct [[nodiscard("a wait does nothing unless it is co_awaited")]] Wait {
    enum class Kind { NextFrame, ScaledSeconds, UnscaledSeconds };

    Kind kind = Kind::NextFrame;
    float seconds = 0.0f;
};

// Resumes the routine in the next frame.
constexpr Wait NextFrame() {
    return {Wait::Kind::NextFrame, 0.0f};
}

// Resumes the routine in the first later frame in which `seconds` of scaled time have
// passed since the wait began (within RoutineScheduler::TimeEpsilon). A wait of zero or
// less behaves like NextFrame(); with time scale 0 a scaled wait does not end.
constexpr Wait WaitSeconds(float seconds) {
    return {Wait::Kind::ScaledSeconds, seconds};
}

// Like WaitSeconds() but on unscaled time, so it runs on while the game is slowed or paused.
constexpr Wait WaitSecondsUnscaled(float seconds) {
    return {Wait::Kind::UnscaledSeconds, seconds};
}

} // namespace Zarvek::Platform
