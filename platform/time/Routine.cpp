/*
 * Connects co_await expressions to the scheduler. An awaiter's await_suspend registers the awaiter
 * itself as the routine's wait condition through Suspend, which also calls Begin to record the
 * starting point; IsOver later tells whether the wait has ended. The registered pointer refers to
 * an object inside the coroutine frame, so it is valid only while that frame exists.
 */
#include "platform/time/Routine.h"

#include "platform/time/RoutineScheduler.h"
#include "platform/time/RoutineState.h"

namespace Zarvek::Platform {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_frame) {
            _frame.destroy();
        }
        _frame = std::exchange(other._frame, {});
    }
    return *this;
}

Routine::~Routine() {
    // Never started: the body has not run, only the parameters are destroyed.
    if (_frame) {
        _frame.destroy();
    }
}

void Routine::Suspend(Frame frame, RoutineWaitCondition& condition) {
    RoutineState* state = StateOf(frame);
    state->SetCondition(&condition);
    condition.Begin(state->Scheduler());
}

bool Routine::SuspendUnless(Frame frame, RoutineWaitCondition& condition, bool over) {
    if (!StateOf(frame)->IsRunning()) {
        return true;
    }
    if (over) {
        return false;
    }
    Suspend(frame, condition);
    return true;
}

std::uint64_t Routine::FrameOf(const RoutineScheduler& scheduler) {
    return scheduler.Clock().FrameCount();
}

void Routine::StopRoutine(const RoutineHandle& handle) {
    // The locked pointer keeps the state alive while Stop runs.
    if (const auto state = handle.Lock(); state && state->IsRunning()) {
        state->Scheduler().Stop(*state);
    }
}

void Routine::WaitAwaiter::await_suspend(Frame frame) {
    Suspend(frame, *this);
}

void Routine::WaitAwaiter::Begin(const RoutineScheduler& scheduler) {
    const FrameClock& clock = scheduler.Clock();
    _startFrame = clock.FrameCount();
    _startTime = _wait.kind == Wait::Kind::UnscaledSeconds ? clock.UnscaledTime() : clock.Time();
}

bool Routine::WaitAwaiter::IsOver(const RoutineScheduler& scheduler) const {
    const FrameClock& clock = scheduler.Clock();
    // Even a zero-second wait takes a frame: begun in frame 10, it cannot end before frame 11.
    if (clock.FrameCount() <= _startFrame) {
        return false;
    }
    switch (_wait.kind) {
    case Wait::Kind::NextFrame:
        return true;
    case Wait::Kind::ScaledSeconds:
        // The epsilon lets a wait end when the summed deltas fall just short of the requested
        // seconds.
        return clock.Time() - _startTime >= _wait.seconds - RoutineScheduler::TimeEpsilon;
    case Wait::Kind::UnscaledSeconds:
        return clock.UnscaledTime() - _startTime >= _wait.seconds - RoutineScheduler::TimeEpsilon;
    }
    return true;
}

bool Routine::HandleAwaiter::await_suspend(Frame frame) {
    return SuspendUnless(frame, *this, !_handle.IsRunning());
}

void Routine::RouteErrors(const RoutineHandle& handle, std::exception_ptr* sink) {
    if (const auto state = handle.Lock()) {
        state->SetErrorSink(sink);
    }
}

Routine::NestedAwaiter::~NestedAwaiter() {
    // The sink points into this awaiter, so it is detached before the stop and before the member
    // is destroyed.
    RouteErrors(_handle, nullptr);
    StopRoutine(_handle);
}

void Routine::NestedAwaiter::await_resume() const {
    if (_childError) {
        std::rethrow_exception(_childError);
    }
}

bool Routine::NestedAwaiter::await_suspend(Frame frame) {
    RoutineState* parent = StateOf(frame);
    if (!parent->IsRunning() || parent->Host() == nullptr) {
        // The parent was stopped during this step: it only suspends to be destroyed, and the
        // child is dropped unstarted.
        return true;
    }
    _handle = parent->Scheduler().Start(parent->Host(), std::move(_child));
    // The child may already have ended inside Start; it then gets no error sink and the parent
    // continues without suspending. SuspendUnless checks again that the parent still runs, since
    // the child's first step comes after the check above.
    if (_handle.IsRunning()) {
        RouteErrors(_handle, &_childError);
    }
    return SuspendUnless(frame, *this, !_handle.IsRunning());
}

} // namespace Zarvek::Platform
