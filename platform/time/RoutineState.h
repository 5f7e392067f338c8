#pragma once

#include <exception>
#include <utility>

#include "platform/base/Toolchain.h"
#include "platform/time/Routine.h"
#include "platform/time/RoutineWaitCondition.h"

namespace Zarvek::Platform {

class RoutineHost;
class RoutineScheduler;

// The scheduler's record of one started routine: its coroutine frame (owned here), its
// host, whether it still runs, whether one of its steps is on the call stack right now,
// and what it waits for. Shared between the scheduler (owner) and weak RoutineHandles.
// Only the scheduler and the routine's awaiters use it.
class RoutineState {
public:
    using Frame = Toolchain::CoroutineHandle<Routine::promise_type>;

    RoutineState(RoutineScheduler& scheduler, RoutineHost* host, Frame frame)
        : _scheduler(scheduler), _host(host), _frame(frame) {}
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;
    ~RoutineState() { DestroyFrame(); }

    RoutineScheduler& Scheduler() const { return _scheduler; }
    RoutineHost* Host() const { return _host; }
    void ForgetHost() { _host = nullptr; }

    // Running until it finishes or is stopped; a stopped routine whose step is still on the
    // stack is no longer running.
    bool IsRunning() const { return _running; }
    void MarkEnded() { _running = false; }

    bool IsExecuting() const { return _executing; }
    bool HasFrame() const { return static_cast<bool>(_frame); }

    // Where a failure of a later step goes instead of out of ResumeAll: the nested-await
    // slot of the parent that is waiting for this routine.
    std::exception_ptr* ErrorSink() const { return _errorSink; }
    void SetErrorSink(std::exception_ptr* sink) { _errorSink = sink; }

    RoutineWaitCondition* Condition() const { return _condition; }
    void SetCondition(RoutineWaitCondition* condition) { _condition = condition; }

    // Runs one step; returns true when the body has returned or thrown.
    bool Step() {
        _condition = nullptr;
        _executing = true;
        _frame.resume(); // never throws: the promise captures what escapes the body
        _executing = false;
        return _frame.done();
    }

    std::exception_ptr TakeError() { return _frame ? std::exchange(_frame.promise()._error, {}) : nullptr; }

    // Safe against re-entry: the frame's locals may stop or start routines while they are
    // destroyed, and they must not see this frame any more.
    void DestroyFrame() {
        _condition = nullptr;
        if (auto frame = std::exchange(_frame, {})) {
            frame.destroy();
        }
    }

private:
    RoutineScheduler& _scheduler;
    RoutineHost* _host;
    Frame _frame;
    RoutineWaitCondition* _condition = nullptr;
    std::exception_ptr* _errorSink = nullptr;
    bool _running = true;
    bool _executing = false;
};

} // namespace Zarvek::Platform
