#pragma once

namespace Zarvek::Platform {

class RoutineScheduler;

// What a suspended routine is waiting for. Each awaiter of a Routine body implements it
// and lives in the suspended coroutine's frame, so the scheduler can poll it once per
// frame without allocating. Used only by Routine's awaiters and the RoutineScheduler.
class RoutineWaitCondition {
public:
    // Called when the routine suspends on this condition.
    virtual void Begin(const RoutineScheduler& scheduler) = 0;
    // Polled by the scheduler; true means "resume now".
    virtual bool IsOver(const RoutineScheduler& scheduler) const = 0;
    // True for waits on another routine's end: those are also checked right after any
    // routine ends, so the waiter resumes in the same frame instead of the next one.
    virtual bool FollowsRoutineEnds() const { return false; }

protected:
    RoutineWaitCondition() = default;
    RoutineWaitCondition(const RoutineWaitCondition&) = default;
    RoutineWaitCondition& operator=(const RoutineWaitCondition&) = default;
    ~RoutineWaitCondition() = default;
};

} // namespace Zarvek::Platform
