#pragma once

#include <memory>
#include <utility>

namespace Zarvek::Platform {

class RoutineState;

// A weak, copyable reference to one started routine, returned by RoutineHost::Start. It
// never keeps the routine alive: it only answers whether the routine still runs, lets the
// host stop it, and can be awaited by another routine (`co_await handle;` resumes when the
// routine ends, at once when it has already ended). A default-constructed handle is valid
// and refers to nothing: it is not running, stopping it does nothing, awaiting it does not
// wait.
class RoutineHandle {
public:
    RoutineHandle() = default;

    bool IsRunning() const;

    // True when both handles refer to the same started routine (or both to none).
    bool operator==(const RoutineHandle& other) const;

private:
    friend class RoutineScheduler;
    friend class RoutineHost;
    friend class Routine;

    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : _state(std::move(state)) {}
    std::shared_ptr<RoutineState> Lock() const { return _state.lock(); }

    std::weak_ptr<RoutineState> _state;
};

} // namespace Zarvek::Platform
