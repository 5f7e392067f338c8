#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/time/FrameClock.h"
#include "platform/time/Routine.h"
#include "platform/time/RoutineHandle.h"

namespace Zarvek::Platform {

class RoutineHost;
class RoutineState;

// Runs the timed routines of every RoutineHost of the application. The frame loop owns one
// scheduler and calls ResumeAll once per frame at the "routines resume" step, after the
// FrameClock has been advanced for that frame. Main thread only; it must outlive its hosts.
//
// Rules of a frame (one ResumeAll call):
// - Routines are resumed in the order they were started, each at most once for its own
//   waits. A routine started during the pass runs its first step at once (inside Start)
//   and is not resumed again in the same pass.
// - Every wait lasts at least until the next frame (the clock's FrameCount must have moved
//   on since the wait began). A timed wait that began at time t0 is over in the first later
//   frame in which clock time - t0 >= seconds - TimeEpsilon. The tolerance absorbs float rounding of the
//   deltas: with a fixed 1/60 s delta a 0.45 s wait ends on exactly the 27th frame.
// - A routine awaiting another routine resumes right after that one ends, in the same pass
//   (the one case where a routine may run more than one step in a frame). A routine that
//   ends outside a pass (it was stopped from an event callback) releases its waiters at the
//   next pass.
// - An exception escaping a routine ends that routine and is rethrown from ResumeAll (or
//   from RoutineHost::Start when it escapes the first step; for a nested routine awaited
//   directly, at the parent's `co_await`, and from there on by the same rule). Routines not yet resumed in
//   that pass are resumed by the next call. Nothing is swallowed: the game writes no log,
//   so an unhandled failure should reach the frame loop.
class RoutineScheduler {
public:
    static constexpr double TimeEpsilon = 1e-5;

    explicit RoutineScheduler(const FrameClock& clock);
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // One pass. Throws std::logic_error when called from inside a routine.
    void ResumeAll();

    const FrameClock& Clock() const { return _clock; }
    // Routines of all hosts that have not ended or been stopped.
    std::size_t RunningCount() const;

private:
    friend class RoutineHost;
    friend class Routine;

    RoutineHandle Start(RoutineHost* host, Routine routine);
    void Stop(RoutineState& state);
    void StopAllOf(const RoutineHost* host);
    std::size_t RunningCountOf(const RoutineHost* host) const;
    void ForgetHost(const RoutineHost* host);

    void Resume(const std::shared_ptr<RoutineState>& state);
    void Retire(RoutineState& state);
    void ReleaseWaitersOfEndedRoutines();
    void Compact();

    const FrameClock& _clock;
    // Start order; ended entries are removed at the end of each pass.
    std::vector<std::shared_ptr<RoutineState>> _routines;
    // Bumped whenever a routine ends, so a pass notices that waiters may be released.
    std::uint64_t _endings = 0;
    std::uint64_t _releasedEndings = 0;
    bool _resuming = false;
    int _hostCount = 0;
};

} // namespace Zarvek::Platform
