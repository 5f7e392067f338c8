#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace Zarvek::Platform {

// A first-in first-out queue that any thread may push to and pop from. The net client's
// receive loop pushes complete messages on the I/O thread; the main thread pops them in Poll.
template <class T> class ConcurrentQueue {
public:
    void Push(T value) {
        std::lock_guard lock(_mutex);
        _items.push_back(std::move(value));
    }

    std::optional<T> TryPop() {
        std::lock_guard lock(_mutex);
        if (_items.empty()) {
            return std::nullopt;
        }
        T value = std::move(_items.front());
        _items.pop_front();
        return value;
    }

    std::size_t Size() const {
        std::lock_guard lock(_mutex);
        return _items.size();
    }

private:
    mutable std::mutex _mutex;
    std::deque<T> _items;
};

} // namespace Zarvek::Platform
