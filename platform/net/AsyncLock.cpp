/*
 * Passes one permit along a queue of callbacks, running each outside the mutex so that it may call
 * Acquire or Release itself without deadlocking.
 */
#include "platform/net/AsyncLock.h"

namespace Zarvek::Platform {

void AsyncLock::Acquire(std::function<void()> continuation) {
    {
        std::lock_guard lock(_mutex);
        if (_held) {
            _waiters.push_back(std::move(continuation));
            return;
        }
        _held = true;
    }
    continuation();
}

void AsyncLock::Release() {
    std::function<void()> next;
    {
        std::lock_guard lock(_mutex);
        if (_waiters.empty()) {
            _held = false;
            return;
        }
        // _held stays true, so a newcomer cannot overtake this waiter.
        next = std::move(_waiters.front());
        _waiters.pop_front();
    }
    next();
}

} // namespace Zarvek::Platform
