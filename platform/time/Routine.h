#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/base/Toolchain.h"
#include "platform/time/Future.h"
#include "platform/time/RoutineHandle.h"
#include "platform/time/RoutineWaitCondition.h"
#include "platform/time/Wait.h"

namespace Zarvek::Platform {

class RoutineState;

// The return type of a timed routine: a C++20 coroutine that a RoutineHost runs one step
// per frame. A body reads like the animation it performs:
//
//     Routine Fade(...) {
//         co_await NextFrame();               // resume next frame
//         co_await WaitSeconds(0.45f);        // scaled time
//         co_await WaitSecondsUnscaled(0.07f);
//         co_await otherHandle;               // until that routine ends
//         bool ok = co_await someFuture;      // first frame after the value arrives
//         co_await Child(...);                // nested: runs on the same host, ends with us
//     }
//
// Calling a routine function only creates the coroutine, suspended before its first line;
// RoutineHost::Start runs it. A Routine that is never started is simply destroyed. Only the
// awaitables above can be awaited in a body, so a stray awaitable that the scheduler would
// not know how to resume fails to compile.
//
// Awaiting a Routine value directly starts it on the awaiting routine's host as a nested
// routine, much like a call: the parent resumes when the child ends, an exception escaping
// the child is rethrown at the parent's `co_await`, and stopping the parent stops the child.
// Awaiting a handle only waits; the awaited routine lives on independently.
class Routine {
public:
    class promise_type;

private:
    using Frame = Toolchain::CoroutineHandle<promise_type>;

    // Timed wait: next frame, scaled or unscaled seconds.
    class WaitAwaiter final : public RoutineWaitCondition {
    public:
        explicit WaitAwaiter(Wait wait) : _wait(wait) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(Frame frame);
        void await_resume() const noexcept {}
        void Begin(const RoutineScheduler& scheduler) override;
        bool IsOver(const RoutineScheduler& scheduler) const override;

    private:
        Wait _wait;
        std::uint64_t _startFrame = 0;
        double _startTime = 0.0;
    };

    // Waits for another routine, referred to by handle, to end.
    class HandleAwaiter final : public RoutineWaitCondition {
    public:
        explicit HandleAwaiter(RoutineHandle handle) : _handle(std::move(handle)) {}
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Frame frame);
        void await_resume() const noexcept {}
        void Begin(const RoutineScheduler&) override {}
        bool IsOver(const RoutineScheduler&) const override { return !_handle.IsRunning(); }
        bool FollowsRoutineEnds() const override { return true; }

    private:
        RoutineHandle _handle;
    };

    // Starts a child routine on the parent's host and waits for it (defined below, since it
    // holds a Routine).
    class NestedAwaiter;

    // Waits for a future's value; resumes in the first frame after it is ready (at once when
    // it already is).
    template <class T> class FutureAwaiter final : public RoutineWaitCondition {
    public:
        explicit FutureAwaiter(Future<T> future) : _future(std::move(future)) {}
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Frame frame) { return Routine::SuspendUnless(frame, *this, _future.IsReady()); }
        T await_resume() const { return _future.Get(); }
        void Begin(const RoutineScheduler& scheduler) override { _startFrame = Routine::FrameOf(scheduler); }
        bool IsOver(const RoutineScheduler& scheduler) const override {
            return Routine::FrameOf(scheduler) > _startFrame && _future.IsReady();
        }

    private:
        Future<T> _future;
        std::uint64_t _startFrame = 0;
    };

public:
    // The coroutine promise: binds the frame to the scheduler's bookkeeping, records an
    // escaping exception for the scheduler to rethrow, and routes every `co_await`.
    class promise_type {
    public:
        Routine get_return_object() noexcept { return Routine(Frame::from_promise(*this)); }
        Toolchain::SuspendAlways initial_suspend() const noexcept { return {}; }
        Toolchain::SuspendAlways final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { _error = std::current_exception(); }

        WaitAwaiter await_transform(Wait wait) const { return WaitAwaiter(wait); }
        HandleAwaiter await_transform(RoutineHandle handle) const { return HandleAwaiter(std::move(handle)); }
        NestedAwaiter await_transform(Routine&& child) const;
        template <class T> FutureAwaiter<T> await_transform(Future<T> future) const {
            return FutureAwaiter<T>(std::move(future));
        }

    private:
        friend class Routine;
        friend class RoutineScheduler;
        friend class RoutineState;

        RoutineState* _state = nullptr;
        std::exception_ptr _error;
    };

    Routine() = default;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    Routine(Routine&& other) noexcept : _frame(std::exchange(other._frame, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    // False for a default-constructed or already started (moved-from) routine.
    explicit operator bool() const noexcept { return static_cast<bool>(_frame); }

private:
    friend class RoutineScheduler;

    explicit Routine(Frame frame) : _frame(frame) {}
    Frame Release() noexcept { return std::exchange(_frame, {}); }

    // Shared by the awaiters: registers `condition` as what the suspending frame waits for.
    static void Suspend(Frame frame, RoutineWaitCondition& condition);
    // For waits that may already be over: continue at once when `over`, except that a
    // routine stopped during this step always suspends here, to be destroyed. (Awaiters
    // therefore never report ready early: every co_await is a point where a stop lands.)
    static bool SuspendUnless(Frame frame, RoutineWaitCondition& condition, bool over);
    static std::uint64_t FrameOf(const RoutineScheduler& scheduler);
    static RoutineState* StateOf(Frame frame) { return frame.promise()._state; }
    static void StopRoutine(const RoutineHandle& handle);
    static void RouteErrors(const RoutineHandle& handle, std::exception_ptr* sink);

    Frame _frame;
};

// Starts a child routine on the parent's host and waits for it; when the parent's frame
// is destroyed first (the parent was stopped), the child is stopped with it.
class Routine::NestedAwaiter final : public RoutineWaitCondition {
public:
    explicit NestedAwaiter(Routine child) : _child(std::move(child)) {}
    NestedAwaiter(const NestedAwaiter&) = delete;
    NestedAwaiter& operator=(const NestedAwaiter&) = delete;
    ~NestedAwaiter();
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Frame frame);
    void await_resume() const;
    void Begin(const RoutineScheduler&) override {}
    bool IsOver(const RoutineScheduler&) const override { return !_handle.IsRunning(); }
    bool FollowsRoutineEnds() const override { return true; }

private:
    Routine _child;
    RoutineHandle _handle;
    // Filled by the scheduler when the child fails in a later step.
    std::exception_ptr _childError;
};

inline Routine::NestedAwaiter Routine::promise_type::await_transform(Routine&& child) const {
    return NestedAwaiter(std::move(child));
}

} // namespace Zarvek::Platform
