#include "platform/time/RoutineScheduler.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "platform/time/RoutineState.h"

namespace Zarvek::Platform {

RoutineScheduler::RoutineScheduler(const FrameClock& clock) : _clock(clock) {}

RoutineScheduler::~RoutineScheduler() {
    assert(_hostCount == 0 && "a RoutineScheduler must outlive its hosts");
    // Moved out first: destroying a frame may run code that looks at the list.
    auto routines = std::move(_routines);
    for (const auto& state : routines) {
        state->MarkEnded();
        state->DestroyFrame();
    }
}

void RoutineScheduler::ResumeAll() {
    if (_resuming) {
        throw std::logic_error("RoutineScheduler::ResumeAll called from inside a routine");
    }
    _resuming = true;
    _releasedEndings = _endings;
    struct EndOfPass {
        RoutineScheduler& scheduler;
        ~EndOfPass() {
            scheduler._resuming = false;
            scheduler.Compact();
        }
    } endOfPass{*this};

    // Routines started during the pass are appended beyond `count` and have already run
    // their first step, so they are left for the next frame. Index access because Start
    // may reallocate the list.
    const std::size_t count = _routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<RoutineState> state = _routines[i];
        const RoutineWaitCondition* condition = state->Condition();
        if (state->IsRunning() && !state->IsExecuting() && condition != nullptr && condition->IsOver(*this)) {
            Resume(state);
        }
        ReleaseWaitersOfEndedRoutines();
    }
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(_routines.begin(), _routines.end(),
                                                  [](const auto& state) { return state->IsRunning(); }));
}

RoutineHandle RoutineScheduler::Start(RoutineHost* host, Routine routine) {
    const auto frame = routine.Release();
    if (!frame) {
        return {};
    }
    auto state = std::make_shared<RoutineState>(*this, host, frame);
    frame.promise()._state = state.get();
    _routines.push_back(state);
    Resume(state);
    return RoutineHandle(state);
}

void RoutineScheduler::Stop(RoutineState& state) {
    if (!state.IsRunning()) {
        return;
    }
    state.MarkEnded();
    ++_endings;
    // A routine cannot be destroyed while its own step is on the stack; Resume destroys it
    // as soon as that step suspends.
    if (!state.IsExecuting()) {
        state.DestroyFrame();
    }
}

void RoutineScheduler::StopAllOf(const RoutineHost* host) {
    // The size is read on every turn: destructors of stopped frames may start routines,
    // and those are stopped too.
    for (std::size_t i = 0; i < _routines.size(); ++i) {
        const std::shared_ptr<RoutineState> state = _routines[i];
        if (state->Host() == host) {
            Stop(*state);
        }
    }
}

std::size_t RoutineScheduler::RunningCountOf(const RoutineHost* host) const {
    return static_cast<std::size_t>(
        std::count_if(_routines.begin(), _routines.end(),
                      [host](const auto& state) { return state->Host() == host && state->IsRunning(); }));
}

void RoutineScheduler::ForgetHost(const RoutineHost* host) {
    for (const auto& state : _routines) {
        if (state->Host() == host) {
            state->ForgetHost();
        }
    }
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->Step()) {
        auto error = state->TakeError();
        std::exception_ptr* sink = state->ErrorSink();
        Retire(*state);
        if (error && sink != nullptr) {
            *sink = error; // the parent rethrows it when it resumes, right after this
        } else if (error) {
            std::rethrow_exception(error);
        }
    } else if (!state->IsRunning()) {
        // Stopped during its own step; this was its last one.
        state->DestroyFrame();
    }
}

void RoutineScheduler::Retire(RoutineState& state) {
    if (state.IsRunning()) {
        state.MarkEnded();
        ++_endings;
    }
    state.DestroyFrame();
}

void RoutineScheduler::ReleaseWaitersOfEndedRoutines() {
    // Each release may end further routines (a chain of parents), so repeat until quiet.
    while (_releasedEndings != _endings) {
        _releasedEndings = _endings;
        for (std::size_t i = 0; i < _routines.size(); ++i) {
            const std::shared_ptr<RoutineState> state = _routines[i];
            const RoutineWaitCondition* condition = state->Condition();
            if (state->IsRunning() && !state->IsExecuting() && condition != nullptr &&
                condition->FollowsRoutineEnds() && condition->IsOver(*this)) {
                Resume(state);
            }
        }
    }
}

void RoutineScheduler::Compact() {
    std::erase_if(_routines, [](const auto& state) { return !state->IsRunning() && !state->HasFrame(); });
}

} // namespace Zarvek::Platform
