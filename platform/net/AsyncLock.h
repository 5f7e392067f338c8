#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace Zarvek::Platform {

// A lock with one permit whose waiters are continuations instead of blocked threads: Acquire
// runs its continuation at once when the permit is free, otherwise when an earlier holder
// releases it, in request order. The net client holds it around each send, so at most one
// WebSocket write is ever in flight. Thread-safe; continuations run on the thread that
// acquires or releases.
class AsyncLock {
public:
    void Acquire(std::function<void()> continuation);
    // Passes the permit to the next waiter, or frees it.
    void Release();

private:
    std::mutex _mutex;
    bool _held = false;
    std::deque<std::function<void()>> _waiters;
};

} // namespace Zarvek::Platform
