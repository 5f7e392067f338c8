#include "platform/time/RoutineHost.h"

#include "platform/time/RoutineScheduler.h"
#include "platform/time/RoutineState.h"

namespace Zarvek::Platform {

RoutineHost::RoutineHost(RoutineScheduler& scheduler) : _scheduler(scheduler) {
    ++_scheduler._hostCount;
}

RoutineHost::~RoutineHost() {
    StopAll();
    // A routine whose step is on the stack right now (it destroyed the object that owns this
    // host) ends at its next wait; it must not reach back to this host meanwhile.
    _scheduler.ForgetHost(this);
    --_scheduler._hostCount;
}

RoutineHandle RoutineHost::Start(Routine routine) {
    return _scheduler.Start(this, std::move(routine));
}

void RoutineHost::Stop(const RoutineHandle& handle) {
    if (const auto state = handle.Lock(); state && state->Host() == this) {
        _scheduler.Stop(*state);
    }
}

void RoutineHost::StopAll() {
    _scheduler.StopAllOf(this);
}

std::size_t RoutineHost::RunningCount() const {
    return _scheduler.RunningCountOf(this);
}

} // namespace Zarvek::Platform
