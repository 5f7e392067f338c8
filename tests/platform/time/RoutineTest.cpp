/*
 * Checks coroutine routines that run in steps on a scheduler driven by a frame clock. A
 * RoutineHost starts a Routine, which runs at once up to its first wait, and returns a handle for
 * stopping or awaiting it; later steps run inside ResumeAll, after the clock has advanced. The
 * tests record steps in a log and frame destruction through markers, so they can tell a routine
 * that finished from one that was stopped. The last test mixes starts, waits and stops at random
 * and compares live frames with the host's count.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

#include "platform/time/FrameClock.h"
#include "platform/time/Future.h"
#include "platform/time/Routine.h"
#include "platform/time/RoutineHandle.h"
#include "platform/time/RoutineHost.h"
#include "platform/time/RoutineScheduler.h"

namespace Zarvek::Platform {
namespace {

using testing::ElementsAre;

constexpr float Delta60 = 1.0f / 60.0f;

using Log = std::vector<std::string>;

// Sets a flag when the routine's frame is destroyed, however it ends.
struct Marker {
    bool* destroyed;
    ~Marker() { *destroyed = true; }
};

// The name and the wait are copied into the coroutine frame and outlast the call. The log is only
// pointed to, so it must live as long as the routine.
Routine Steps(Log* log, std::string name, Wait wait) {
    log->push_back(name + ":start");
    co_await wait;
    log->push_back(name + ":end");
}

Routine WaitOnce(Wait wait, bool* done) {
    co_await wait;
    *done = true;
}

// The two flags tell the endings apart: a stopped routine sets only destroyed, while one that runs
// to its end sets both.
Routine Guarded(bool* destroyed, bool* resumed, Wait wait) {
    Marker marker{destroyed};
    co_await wait;
    *resumed = true;
}

Routine Immediate(Log* log) {
    log->push_back("immediate");
    // Without a co_ keyword in the body this would not be a coroutine.
    co_return;
}

// The frame loop's part that matters here: advance the clock, then resume routines.
class RoutineTest : public testing::Test {
protected:
    // The clock must move first, because the waits are judged by the time it shows when routines
    // resume.
    void Frame(float delta = Delta60) {
        clock.Advance(delta);
        scheduler.ResumeAll();
    }

    // The number of the frame (1-based, counted from now) in which `flag` turned true;
    // 0 when it did not within `limit` frames.
    int FramesUntil(const bool& flag, float delta, int limit = 400) {
        // The flag is a reference read again after each frame, so a routine can set it through a
        // pointer while this loop runs.
        for (int frame = 1; frame <= limit; ++frame) {
            Frame(delta);
            if (flag) {
                return frame;
            }
        }
        return 0;
    }

    // Order matters: the scheduler is built on the clock and the host on the scheduler.
    // Destruction runs backwards, so the host goes while the scheduler still exists.
    FrameClock clock;
    RoutineScheduler scheduler{clock};
    RoutineHost host{scheduler};
};

// --- Starting and plain waits -------------------------------------------------------------

TEST_F(RoutineTest, StartRunsTheFirstStepAtOnce) {
    Log log;
    const RoutineHandle handle = host.Start(Steps(&log, "a", NextFrame()));
    EXPECT_THAT(log, ElementsAre("a:start"));
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_EQ(host.RunningCount(), 1u);

    Frame();
    EXPECT_THAT(log, ElementsAre("a:start", "a:end"));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutineEndingInItsFirstStepIsNotRunningAfterStart) {
    Log log;
    const RoutineHandle handle = host.Start(Immediate(&log));
    EXPECT_THAT(log, ElementsAre("immediate"));
    // The routine ended inside Start, so the returned handle already refers to an ended one and no
    // frame is left in the scheduler.
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(RoutineTest, EmptyRoutineAndEmptyHandleAreHarmless) {
    // Starting an empty routine registers nothing and returns a handle equal to a default one.
    // Stopping such a handle must do nothing.
    const RoutineHandle handle = host.Start(Routine());
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(handle, RoutineHandle());
    host.Stop(handle);
    host.Stop(RoutineHandle());
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(RoutineTest, NextFrameStartedFromAnEventWaitsForTheFollowingFrame) {
    // Events run after the clock advanced and before routines resume: a routine started
    // there must not count the current frame as its "next" one.
    bool done = false;
    // The two halves of Frame are called by hand here, to start a routine between them.
    clock.Advance(Delta60);
    host.Start(WaitOnce(NextFrame(), &done));
    scheduler.ResumeAll();
    EXPECT_FALSE(done);
    Frame();
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, RoutineStartedDuringAPassRunsItsFirstStepThereAndTheRestNextFrame) {
    Log log;
    // Lambda coroutines in these tests capture nothing and take their state as parameters.
    // Parameters are copied into the frame, while captures would stay in the lambda object, which
    // may be gone when the routine resumes.
    auto spawner = [](RoutineHost* host, Log* log) -> Routine {
        co_await NextFrame();
        // The child runs up to its wait inside this call, hence "child:start" comes first in the
        // log. Its NextFrame must not be met by the pass already under way.
        host->Start(Steps(log, "child", NextFrame()));
        log->push_back("spawner:after-start");
    };
    host.Start(spawner(&host, &log));
    Frame();
    EXPECT_THAT(log, ElementsAre("child:start", "spawner:after-start"));
    Frame();
    EXPECT_THAT(log, ElementsAre("child:start", "spawner:after-start", "child:end"));
}

// One row of the wait table: frame delta, time scale, the wait, and the frame it ends on.
struct WaitCase {
    const char* name;
    float delta;
    float timeScale;
    Wait wait;
    int expectedFrame; // 0: does not end
    // Frames run before the routine starts, so that the wait begins at a large clock total, where
    // rounding differs from that at zero.
    int warmUpFrames = 0;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

// RoutineTest is a plain fixture, so the parameter support is added as a second base.
class RoutineWaitFrames : public RoutineTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitFrames, ResumesInTheFirstFrameTheWaitIsOver) {
    const WaitCase& c = GetParam();
    clock.SetTimeScale(c.timeScale);
    for (int i = 0; i < c.warmUpFrames; ++i) {
        Frame(c.delta);
    }
    bool done = false;
    host.Start(WaitOnce(c.wait, &done));
    // A result of 0 means the wait was still pending after 400 frames, which is what the frozen
    // clock case expects.
    EXPECT_EQ(FramesUntil(done, c.delta), c.expectedFrame);
}

// Expected frames are the wait divided by the scaled delta, rounded up: 0.45 s at 60 Hz is 27, and
// 0.07 s falls between four frames (0.067) and five (0.083). The sum of 27 deltas meets 0.45 only
// up to rounding, so a strict comparison could slip to frame 28, also after an hour of warm-up.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineWaitFrames,
    testing::Values(WaitCase{"NextFrame", Delta60, 1.0f, NextFrame(), 1},
                    WaitCase{"Seconds045At60Hz", Delta60, 1.0f, WaitSeconds(0.45f), 27},
                    WaitCase{"Seconds045At60HzAfterAnHour", Delta60, 1.0f, WaitSeconds(0.45f), 27, 216000},
                    // Three float deltas of 0.1 add up to just under float 0.3.
                    WaitCase{"Seconds03At10Hz", 0.1f, 1.0f, WaitSeconds(0.3f), 3},
                    WaitCase{"Seconds1At30Hz", 1.0f / 30.0f, 1.0f, WaitSeconds(1.0f), 30},
                    WaitCase{"ZeroSecondsIsNextFrame", Delta60, 1.0f, WaitSeconds(0.0f), 1},
                    WaitCase{"NegativeSecondsIsNextFrame", Delta60, 1.0f, WaitSeconds(-1.0f), 1},
                    WaitCase{"HalfTimeScaleTakesTwiceAsLong", Delta60, 0.5f, WaitSeconds(0.45f), 54},
                    WaitCase{"ScaledWaitStandsStillAtScaleZero", Delta60, 0.0f, WaitSeconds(0.1f), 0},
                    WaitCase{"UnscaledWaitIgnoresScaleZero", Delta60, 0.0f, WaitSecondsUnscaled(0.45f), 27},
                    WaitCase{"UnscaledWaitIgnoresHalfScale", Delta60, 0.5f, WaitSecondsUnscaled(0.07f), 5},
                    // A one-second stall counts as a third of a second.
                    WaitCase{"StallsAreCappedForScaledWaits", 1.0f, 1.0f, WaitSeconds(1.0f), 3},
                    WaitCase{"StallsAreCappedForUnscaledWaits", 1.0f, 0.0f, WaitSecondsUnscaled(1.0f), 3}),
    [](const testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

// --- Stopping ----------------------------------------------------------------------------

TEST_F(RoutineTest, StopDestroysTheFrameAtOnceAndTheRoutineNeverRunsAgain) {
    bool destroyedA = false, resumedA = false, destroyedB = false, resumedB = false;
    const RoutineHandle a = host.Start(Guarded(&destroyedA, &resumedA, NextFrame()));
    host.Start(Guarded(&destroyedB, &resumedB, NextFrame()));

    // The routine is suspended here, so its frame can go inside the call. The marker is checked
    // before another frame runs.
    host.Stop(a);
    EXPECT_TRUE(destroyedA);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_EQ(host.RunningCount(), 1u);

    Frame();
    // The second frame gives a stopped routine one more chance to resume by mistake.
    Frame();
    EXPECT_FALSE(resumedA);
    EXPECT_TRUE(resumedB);
}

TEST_F(RoutineTest, StopIgnoresRoutinesOfAnotherHost) {
    // Both hosts share one scheduler, so ownership must be tracked per host. Neither Stop with a
    // foreign handle nor StopAll may reach across.
    RoutineHost other(scheduler);
    bool destroyed = false, resumed = false;
    const RoutineHandle handle = other.Start(Guarded(&destroyed, &resumed, NextFrame()));
    host.Stop(handle);
    host.StopAll();
    EXPECT_TRUE(handle.IsRunning());
    other.StopAll();
    EXPECT_TRUE(destroyed);
}

// Awaits a child routine directly, without starting it on a host. The child waits 100 s, far
// longer than the tests run, so its flag turns true only when a stop destroys its frame.
Routine ParentOfNested(Log* log, bool* childDestroyed) {
    log->push_back("parent:start");
    co_await [](bool* destroyed) -> Routine {
        Marker marker{destroyed};
        co_await WaitSeconds(100.0f);
    }(childDestroyed);
    log->push_back("parent:end");
}

TEST_F(RoutineTest, StopAllEndsNestedRoutines) {
    Log log;
    bool directChildDestroyed = false, startedChildDestroyed = false, resumed = false;
    host.Start(ParentOfNested(&log, &directChildDestroyed));
    // The other way of nesting: start a routine on the same host and await its handle.
    auto awaitsStarted = [](RoutineHost* host, bool* destroyed, bool* resumed) -> Routine {
        // Start gives a handle and the co_await waits for that routine to end. The started routine
        // belongs to the host, not to this frame.
        co_await host->Start(Guarded(destroyed, resumed, WaitSeconds(100.0f)));
        *resumed = true;
    };
    host.Start(awaitsStarted(&host, &startedChildDestroyed, &resumed));
    // Two parents, the child awaited directly and the child started by handle: a direct child
    // counts as a routine of the host too.
    EXPECT_EQ(host.RunningCount(), 4u);

    Frame();
    host.StopAll();
    EXPECT_EQ(host.RunningCount(), 0u);
    EXPECT_TRUE(directChildDestroyed);
    EXPECT_TRUE(startedChildDestroyed);
    // A frame after the stop shows that no parent wakes up because its child has ended.
    Frame();
    EXPECT_THAT(log, ElementsAre("parent:start"));
    EXPECT_FALSE(resumed);
}

TEST_F(RoutineTest, StoppingAParentStopsTheChildItAwaitsDirectly) {
    Log log;
    bool childDestroyed = false;
    const RoutineHandle parent = host.Start(ParentOfNested(&log, &childDestroyed));
    // The parent owns the child it awaits directly, so one Stop removes both frames and the count
    // drops from two to zero.
    host.Stop(parent);
    EXPECT_TRUE(childDestroyed);
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(RoutineTest, StoppingAWaiterLeavesTheRoutineItAwaitsByHandleRunning) {
    bool destroyed = false, resumed = false;
    const RoutineHandle target = host.Start(Guarded(&destroyed, &resumed, NextFrame()));
    // Awaiting a handle gives no ownership. This is the opposite of a direct await, where the
    // child goes with its parent.
    auto waiter = [](RoutineHandle h) -> Routine { co_await h; };
    host.Stop(host.Start(waiter(target)));
    EXPECT_TRUE(target.IsRunning());
    Frame();
    EXPECT_TRUE(resumed);
}

TEST_F(RoutineTest, DestroyingTheHostStopsItsRoutines) {
    bool destroyed = false, resumed = false;
    // Declared outside the block, as the handle must still answer IsRunning after its host is
    // gone.
    RoutineHandle handle;
    {
        RoutineHost screen(scheduler);
        handle = screen.Start(Guarded(&destroyed, &resumed, NextFrame()));
    }
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(handle.IsRunning());
    Frame();
    EXPECT_FALSE(resumed);
}

// --- Stopping from inside (these are the ones the sanitizers watch) --------------------------

TEST_F(RoutineTest, RoutineCanStopItselfAndEndsAtItsNextWait) {
    Log log;
    bool destroyed = false;
    // The handle exists only once Start returns, yet the routine needs it. They share it through a
    // pointer, and the routine reads it after its first wait, when it has been filled in.
    auto self = std::make_shared<RoutineHandle>();
    auto body = [](RoutineHost* host, std::shared_ptr<RoutineHandle> self, Log* log,
                   bool* destroyed) -> Routine {
        Marker marker{destroyed};
        co_await NextFrame();
        // The frame cannot be destroyed while its own code is running. The stop is therefore put
        // off: the step goes on to the next co_await and the frame ends there.
        host->Stop(*self);
        log->push_back("rest of the step");
        co_await NextFrame();
        log->push_back("never");
    };
    *self = host.Start(body(&host, self, &log, &destroyed));
    Frame();
    EXPECT_THAT(log, ElementsAre("rest of the step"));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(self->IsRunning());
    Frame();
    EXPECT_THAT(log, ElementsAre("rest of the step"));
}

TEST_F(RoutineTest, CallbackTriggeredByARoutineCanStopAll) {
    Log log;
    bool destroyedOther = false, resumedOther = false, destroyedSelf = false;
    std::function<void()> onTap = [this] { host.StopAll(); };
    host.Start(Guarded(&destroyedOther, &resumedOther, WaitSeconds(0.5f)));
    auto body = [](std::function<void()>* onTap, Log* log, bool* destroyed) -> Routine {
        Marker marker{destroyed};
        co_await NextFrame();
        (*onTap)();
        co_await NextFrame();
        log->push_back("never");
    };
    host.Start(body(&onTap, &log, &destroyedSelf));
    // The other routine is suspended and is destroyed inside StopAll. The caller is in the middle
    // of a step and goes at its next wait, still within this frame.
    Frame();
    EXPECT_TRUE(destroyedOther);
    EXPECT_TRUE(destroyedSelf);
    EXPECT_EQ(scheduler.RunningCount(), 0u);
    // Forty frames are about 0.67 s, more than the other routine's 0.5 s wait, so it would have
    // resumed by now had it survived.
    for (int i = 0; i < 40; ++i) {
        Frame();
    }
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(resumedOther);
}

TEST_F(RoutineTest, ChildStartedInsideAStepCanStopAllWhileItsParentIsMidStep) {
    // Two frames are on the stack when StopAll runs: the parent's (inside Start) and the
    // child's own.
    Log log;
    bool parentDestroyed = false;
    auto child = [](RoutineHost* host, Log* log) -> Routine {
        log->push_back("child");
        // This stops the child itself and the parent that is still inside Start. Neither frame may
        // be freed until control has left it.
        host->StopAll();
        co_await NextFrame();
        log->push_back("child:never");
    };
    auto parent = [](RoutineHost* host, Log* log, bool* destroyed, decltype(child) make) -> Routine {
        Marker marker{destroyed};
        co_await NextFrame();
        // The child was stopped during this call, so the handle comes back already ended.
        const RoutineHandle h = host->Start(make(host, log));
        log->push_back(h.IsRunning() ? "parent:child running" : "parent:child stopped");
        // An ended handle would normally let the waiter through at once. The parent is stopped
        // too, so it must end here and not reach the next line.
        co_await h;
        log->push_back("parent:never");
    };
    host.Start(parent(&host, &log, &parentDestroyed, child));
    Frame();
    Frame();
    EXPECT_THAT(log, ElementsAre("child", "parent:child stopped"));
    EXPECT_TRUE(parentDestroyed);
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutineCanStopTheParentThatAwaitsIt) {
    Log log;
    bool parentDestroyed = false;
    auto parentHandle = std::make_shared<RoutineHandle>();
    auto child = [](RoutineHost* host, std::shared_ptr<RoutineHandle> parent, Log* log) -> Routine {
        co_await NextFrame();
        // The parent is suspended on this child's handle, so its frame goes at once. The child was
        // started on the host, is not owned by the parent, and runs on to its end.
        host->Stop(*parent);
        log->push_back("child:after stopping parent");
        co_await NextFrame();
        log->push_back("child:end");
    };
    auto parent = [](RoutineHost* host, std::shared_ptr<RoutineHandle> self, Log* log, bool* destroyed,
                     decltype(child) make) -> Routine {
        Marker marker{destroyed};
        // The child gets the parent's handle through the shared pointer, which is filled in after
        // this first step. The child waits a frame before reading it.
        co_await host->Start(make(host, self, log));
        log->push_back("parent:never");
    };
    *parentHandle = host.Start(parent(&host, parentHandle, &log, &parentDestroyed, child));
    Frame();
    EXPECT_TRUE(parentDestroyed);
    Frame();
    EXPECT_THAT(log, ElementsAre("child:after stopping parent", "child:end"));
}

TEST_F(RoutineTest, RoutineCanDestroyTheObjectThatOwnsItsHost) {
    Log log;
    auto screen = std::make_unique<RoutineHost>(scheduler);
    auto body = [](std::unique_ptr<RoutineHost>* owner, Log* log) -> Routine {
        co_await NextFrame();
        // This destroys the host while one of its routines is running. The frame must outlast the
        // host until the next wait, and the lines after this use only the routine's own
        // parameters.
        owner->reset();
        log->push_back("rest of the step");
        co_await NextFrame();
        log->push_back("never");
    };
    screen->Start(body(&screen, &log));
    Frame();
    Frame();
    EXPECT_EQ(screen, nullptr);
    EXPECT_THAT(log, ElementsAre("rest of the step"));
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

// --- Awaiting routines ---------------------------------------------------------------------

TEST_F(RoutineTest, AwaitingAHandleResumesInTheFrameTheRoutineEnds) {
    Log log;
    // The waiter is started first, so it is resumed before its target in every pass: it must
    // still wake in the target's last frame, not one later.
    auto target = std::make_shared<RoutineHandle>();
    auto waiter = [](std::shared_ptr<RoutineHandle> target, Log* log) -> Routine {
        co_await NextFrame();
        // The handle is read after a frame has passed, because the target is started after this
        // waiter. Reading it in the first step would give an empty handle, which does not wait.
        co_await *target;
        log->push_back("waiter:resumed");
    };
    host.Start(waiter(target, &log));
    *target = host.Start(Steps(&log, "target", WaitSeconds(3.0f / 60.0f)));
    Frame();
    Frame();
    EXPECT_THAT(log, ElementsAre("target:start"));
    // The third frame reaches 3/60 s. The target ends late in the pass and the waiter, already
    // passed over, must still resume in it.
    Frame();
    EXPECT_THAT(log, ElementsAre("target:start", "target:end", "waiter:resumed"));
}

TEST_F(RoutineTest, AwaitingAnEndedOrEmptyHandleDoesNotWait) {
    Log log;
    const RoutineHandle ended = host.Start(Immediate(&log));
    auto waiter = [](RoutineHandle a, RoutineHandle b, Log* log) -> Routine {
        co_await a;
        co_await b;
        log->push_back("waiter:through");
    };
    // Neither await suspends, so the waiter runs to its end inside Start and no frame is needed.
    host.Start(waiter(ended, RoutineHandle(), &log));
    EXPECT_THAT(log, ElementsAre("immediate", "waiter:through"));
}

TEST_F(RoutineTest, NestedRoutineEndResumesItsParentInTheSameFrame) {
    Log log;
    auto parent = [](Log* log) -> Routine {
        co_await Steps(log, "child", WaitSeconds(0.05f));
        log->push_back("parent:resumed");
        co_await Immediate(log); // a child that ends at once does not suspend the parent
        log->push_back("parent:end");
    };
    host.Start(parent(&log));
    // A flag that stays false makes FramesUntil run exactly its two frames. The child's 0.05 s is
    // three frames at 60 Hz, so it must end in the next one.
    bool never = false;
    EXPECT_EQ(FramesUntil(never, Delta60, 2), 0);
    Frame();
    EXPECT_THAT(log, ElementsAre("child:start", "child:end", "parent:resumed", "immediate", "parent:end"));
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(RoutineTest, StoppingAnAwaitedRoutineFromAnEventReleasesItsWaiterNextPass) {
    bool destroyed = false, resumed = false, waiterDone = false;
    const RoutineHandle target = host.Start(Guarded(&destroyed, &resumed, WaitSeconds(100.0f)));
    auto waiter = [](RoutineHandle h, bool* done) -> Routine {
        co_await h;
        *done = true;
    };
    host.Start(waiter(target, &waiterDone));
    // Called between passes, Stop must not run the waiter's code from inside the call. The waiter
    // goes on in the next ResumeAll.
    host.Stop(target);
    EXPECT_FALSE(waiterDone);
    Frame();
    EXPECT_TRUE(waiterDone);
}

// --- Failures ------------------------------------------------------------------------------

Routine Throws(Wait wait) {
    co_await wait;
    throw std::runtime_error("routine failed");
}

TEST_F(RoutineTest, ExceptionFromALaterStepIsRethrownFromResumeAllAndEndsTheRoutine) {
    bool otherDone = false;
    const RoutineHandle failing = host.Start(Throws(NextFrame()));
    host.Start(WaitOnce(NextFrame(), &otherDone));
    // The inner try checks the message and throws again, so that the outer macro can check the
    // type.
    EXPECT_THROW(
        {
            try {
                Frame();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "routine failed");
                throw;
            }
        },
        std::runtime_error);
    // The failed routine is finished, not retried.
    EXPECT_FALSE(failing.IsRunning());
    // The rest of the interrupted pass runs on the next call.
    scheduler.ResumeAll();
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(RoutineTest, ExceptionFromTheFirstStepPropagatesFromStart) {
    auto body = []() -> Routine {
        throw std::runtime_error("at once");
        // Not reached, but it makes the lambda a coroutine. The exception then comes from the
        // first step inside Start and not from the call that creates the routine.
        co_return;
    };
    EXPECT_THROW(host.Start(body()), std::runtime_error);
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(RoutineTest, ExceptionFromANestedChildReachesTheParentBody) {
    Log log;
    auto parent = [](Log* log) -> Routine {
        try {
            // The child's exception comes out of this co_await. As the parent catches it, nothing
            // is left for ResumeAll to throw.
            co_await Throws(NextFrame());
        } catch (const std::runtime_error&) {
            log->push_back("parent:caught");
        }
    };
    host.Start(parent(&log));
    EXPECT_NO_THROW(Frame());
    EXPECT_THAT(log, ElementsAre("parent:caught"));
    EXPECT_EQ(host.RunningCount(), 0u);
}

// --- Awaiting futures ----------------------------------------------------------------------

template <class T> Routine AwaitInto(Future<T> future, T* out, bool* done) {
    *out = co_await future;
    *done = true;
}

TEST_F(RoutineTest, FutureCompletedFromAnotherThreadResumesTheRoutineWithItsValue) {
    Promise<int> promise;
    int value = 0;
    bool done = false;
    // The future has to be taken before the promise moves into the thread.
    host.Start(AwaitInto(promise.GetFuture(), &value, &done));
    std::thread io([p = std::move(promise)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        p.SetValue(42);
    });
    // The count is bounded so that a lost result makes the test fail rather than hang. The
    // thread's 20 ms delay lets some frames pass while the future is pending.
    for (int i = 0; i < 5000 && !done; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread touches only the promise; value and done are written by the routine on this
    // thread, inside Frame.
    io.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(value, 42);
}

TEST_F(RoutineTest, FutureResumesInTheFirstFrameAfterItIsReady) {
    Promise<std::string> promise;
    std::string value;
    bool done = false;
    host.Start(AwaitInto(promise.GetFuture(), &value, &done));
    Frame();
    EXPECT_FALSE(done);
    // Setting the value is not expected to run the routine by itself; the next Frame does that.
    promise.SetValue("готово");
    Frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(value, "готово");
}

TEST_F(RoutineTest, ReadyFutureDoesNotWaitAndBrokenFutureYieldsDefault) {
    Promise<bool> ready;
    // The value is there before the routine starts, so the await does not suspend and the routine
    // ends inside Start.
    ready.SetValue(true);
    bool readyValue = false, readyDone = false;
    host.Start(AwaitInto(ready.GetFuture(), &readyValue, &readyDone));
    EXPECT_TRUE(readyDone);
    EXPECT_TRUE(readyValue);

    auto broken = std::make_unique<Promise<bool>>();
    // Starts as true, so that the false read later must have come from the broken future.
    bool brokenValue = true, brokenDone = false;
    host.Start(AwaitInto(broken->GetFuture(), &brokenValue, &brokenDone));
    broken.reset(); // the connection died without an answer
    Frame();
    EXPECT_TRUE(brokenDone);
    EXPECT_FALSE(brokenValue);
}

TEST_F(RoutineTest, VoidFutureCanBeAwaited) {
    Promise<void> promise;
    bool done = false;
    auto body = [](Future<void> f, bool* done) -> Routine {
        co_await f;
        *done = true;
    };
    host.Start(body(promise.GetFuture(), &done));
    promise.SetValue();
    Frame();
    EXPECT_TRUE(done);
}

// --- Mixed use -------------------------------------------------------------------------------

// Many routines starting, nesting, awaiting and stopping each other at random from inside
// their steps. Run under the sanitizers, this is where lifetime mistakes surface; the
// invariants checked here are that every frame is destroyed exactly once and that the
// counts agree with the handles.
// Shared state of the random routines below: the host they run on, the handles they have
// seen, and how many of their frames exist.
struct Chaos {
    // Must be set before the first routine starts, as the routines use it without a check.
    RoutineHost* host;
    // The fixed seed gives the same sequence of choices on each run, so a failure can be repeated.
    std::mt19937 random{1234u};
    // Entries are not removed, so a random pick can also hit a routine that ended long ago.
    std::vector<RoutineHandle> handles;
    int alive = 0;
    int created = 0;

    // Gives 0 to n - 1. The divisor must not be zero, which is why callers check that handles is
    // not empty first.
    int Roll(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
};

// Counts one live ChaosRoutine frame.
struct Counted {
    Chaos* chaos;
    explicit Counted(Chaos* c) : chaos(c) {
        ++chaos->alive;
        ++chaos->created;
    }
    // A copy would lower alive a second time for one increase.
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --chaos->alive; }
};

// Takes six random steps, each awaiting, starting or stopping something. The counter at the top is
// a local of the frame, so alive goes down however the routine ends.
Routine ChaosRoutine(Chaos* chaos, int depth) {
    const Counted counted(chaos);
    for (int step = 0; step < 6; ++step) {
        // Rolls 6 to 8 fall to the default, so a third of the steps are a plain one-frame wait.
        switch (chaos->Roll(9)) {
        case 0:
            // Direct nesting stops at depth 4, and no new routine is made once 3000 have been
            // created. Without limits the tree could grow faster than it ends.
            if (depth < 4 && chaos->created < 3000) {
                co_await ChaosRoutine(chaos, depth + 1);
            }
            break;
        case 1:
            if (chaos->created < 3000) {
                // The new routine runs its first step before push_back, and may itself add handles
                // or stop this one meanwhile.
                chaos->handles.push_back(chaos->host->Start(ChaosRoutine(chaos, depth + 1)));
            }
            break;
        case 2:
            if (!chaos->handles.empty()) {
                // The pick may be a child, an ancestor or the routine itself, which covers the
                // separate stop tests above in random mixtures.
                chaos->host->Stop(chaos->handles[static_cast<std::size_t>(
                    chaos->Roll(static_cast<int>(chaos->handles.size())))]);
            }
            break;
        case 3:
            if (!chaos->handles.empty()) {
                co_await chaos
                    ->handles[static_cast<std::size_t>(chaos->Roll(static_cast<int>(chaos->handles.size())))];
            }
            break;
        case 4:
            // With the roll of 9 above, this happens in about one step in 180, so routines get
            // time to pile up between clean sweeps.
            if (chaos->Roll(20) == 0) {
                chaos->host->StopAll();
            }
            break;
        case 5:
            co_await WaitSeconds(0.05f * static_cast<float>(chaos->Roll(4)));
            break;
        default:
            co_await NextFrame();
            break;
        }
    }
}

TEST_F(RoutineTest, RandomNestingAndStoppingKeepsFramesAndCountsConsistent) {
    Chaos chaos;
    {
        // The inner block ends the host before the final checks, so its destructor has to stop
        // whatever is still waiting.
        RoutineHost chaosHost(scheduler);
        chaos.host = &chaosHost;
        for (int frame = 0; frame < 300; ++frame) {
            // A new root every fifth frame makes 60 in total and keeps the run going after a
            // StopAll.
            if (frame % 5 == 0) {
                chaos.handles.push_back(chaosHost.Start(ChaosRoutine(&chaos, 0)));
            }
            Frame();
            std::size_t running = 0;
            for (const RoutineHandle& h : chaos.handles) {
                running += h.IsRunning() ? 1 : 0;
            }
            // At most, not equal: children awaited directly are counted by the host but have no
            // handle in the list.
            ASSERT_LE(running, chaosHost.RunningCount());
            // No step is under way between frames, so a routine that stopped itself has met its
            // next wait and its frame is gone. The counts must match exactly.
            ASSERT_EQ(static_cast<std::size_t>(chaos.alive), chaosHost.RunningCount());
        }
        // Guards against a run that passes only because almost nothing was started.
        EXPECT_GT(chaos.created, 100);
    }
    EXPECT_EQ(chaos.alive, 0);
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

} // namespace
} // namespace Zarvek::Platform
