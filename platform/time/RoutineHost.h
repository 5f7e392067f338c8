#pragma once

#include <cstddef>

#include "platform/time/Routine.h"
#include "platform/time/RoutineHandle.h"

namespace Zarvek::Platform {

class RoutineScheduler;

// The owner of a set of timed routines: a member of a long-lived object (the game
// controller, a screen) that starts routines and may stop one or all of them. Destroying the
// host stops its routines. Stopping is always safe, also from inside one of the host's own
// routines or from a callback such a routine triggered: a routine that is in the middle of
// a step when it is stopped finishes that step up to its next `co_await` (write `co_return`
// right after stopping to end it at once) and then never runs again; every other stopped
// routine is destroyed at once, so its locals' destructors run.
class RoutineHost {
public:
    explicit RoutineHost(RoutineScheduler& scheduler);
    RoutineHost(const RoutineHost&) = delete;
    RoutineHost& operator=(const RoutineHost&) = delete;
    ~RoutineHost();

    // Runs the routine at once up to its first wait and returns a handle to it. When the
    // routine ends within that first step the handle is already not running. An exception
    // thrown by the first step propagates from here. An empty Routine gives an empty handle.
    RoutineHandle Start(Routine routine);

    // Stops one of this host's routines; a handle of another host's routine, an ended
    // routine or an empty handle is ignored.
    void Stop(const RoutineHandle& handle);

    // Stops every routine of this host, including nested ones and any that the stopped
    // routines' destructors start.
    void StopAll();

    std::size_t RunningCount() const;

    RoutineScheduler& Scheduler() const { return _scheduler; }

private:
    RoutineScheduler& _scheduler;
};

} // namespace Zarvek::Platform
