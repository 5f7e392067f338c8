/*
 * Answers a handle's queries from its weak pointer alone.
 */
#include "platform/time/RoutineHandle.h"

#include "platform/time/RoutineState.h"

namespace Zarvek::Platform {

bool RoutineHandle::IsRunning() const {
    const auto state = _state.lock();
    return state && state->IsRunning();
}

bool RoutineHandle::operator==(const RoutineHandle& other) const {
    // Compares control blocks, so handles stay distinguishable after their states expire.
    return !_state.owner_before(other._state) && !other._state.owner_before(_state);
}

} // namespace Zarvek::Platform
