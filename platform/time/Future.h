#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace Zarvek::Platform {

template <class T> class Future;

namespace Detail {

// The value slot shared by one Promise and its Futures. Guarded by a mutex because the
// promise is usually completed on the network I/O thread while the main thread polls.
// A `void` future stores an empty marker so both flavours share one implementation.
template <class T> class FutureState {
public:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool Set(Stored value) {
        std::lock_guard lock(_mutex);
        if (_ready) {
            return false;
        }
        _value.emplace(std::move(value));
        _ready = true;
        return true;
    }

    void Break() {
        std::lock_guard lock(_mutex);
        if (!_ready) {
            _ready = true;
            _broken = true;
        }
    }

    bool IsReady() const {
        std::lock_guard lock(_mutex);
        return _ready;
    }

    bool IsBroken() const {
        std::lock_guard lock(_mutex);
        return _broken;
    }

    Stored Get() const {
        std::lock_guard lock(_mutex);
        if (!_ready) {
            throw std::logic_error("Future::Get called before the future is ready");
        }
        return _value ? *_value : Stored{};
    }

private:
    mutable std::mutex _mutex;
    std::optional<Stored> _value;
    bool _ready = false;
    bool _broken = false;
};

} // namespace Detail

// The producing end of a one-shot value handed from another thread (typically the network
// I/O thread) to the main thread. Move-only: exactly one owner completes it. Destroying a
// promise that was never given a value makes its futures ready in the "broken" state, so a
// routine waiting on it is never left hanging when a connection dies.
template <class T> class Promise {
public:
    using Stored = typename Detail::FutureState<T>::Stored;

    Promise() : _state(std::make_shared<Detail::FutureState<T>>()) {}
    Promise(const Promise&) = delete;
    Promise& operator=(const Promise&) = delete;
    Promise(Promise&&) noexcept = default;
    Promise& operator=(Promise&& other) noexcept {
        if (this != &other) {
            BreakIfUnset();
            _state = std::move(other._state);
        }
        return *this;
    }
    ~Promise() { BreakIfUnset(); }

    Future<T> GetFuture() const { return Future<T>(_state); }

    // Thread-safe. The first value wins; a later call changes nothing and returns false.
    bool SetValue(Stored value) requires(!std::is_void_v<T>) {
        return _state && _state->Set(std::move(value));
    }
    bool SetValue() requires std::is_void_v<T> { return _state && _state->Set({}); }

private:
    void BreakIfUnset() {
        if (_state) {
            _state->Break();
        }
    }

    std::shared_ptr<Detail::FutureState<T>> _state;
};

// The consuming end of a Promise. Copyable; all copies see the same value. The main thread
// either polls IsReady()/Get() or awaits the future inside a Routine (the routine resumes
// in the first frame after the value arrives and the `co_await` yields the value).
// A broken future (its promise died unfulfilled) is ready, reports IsBroken(), and yields a
// default-constructed value: false for Future<bool>, an empty string, and so on. A
// default-constructed Future has no promise and is treated as broken.
template <class T> class Future {
public:
    using Stored = typename Detail::FutureState<T>::Stored;

    Future() = default;

    bool IsReady() const { return !_state || _state->IsReady(); }
    bool IsBroken() const { return !_state || _state->IsBroken(); }

    // Throws std::logic_error when the value has not arrived yet.
    T Get() const {
        if constexpr (std::is_void_v<T>) {
            if (_state) {
                _state->Get();
            }
        } else {
            return _state ? _state->Get() : T{};
        }
    }

private:
    friend class Promise<T>;
    explicit Future(std::shared_ptr<Detail::FutureState<T>> state) : _state(std::move(state)) {}

    std::shared_ptr<Detail::FutureState<T>> _state;
};

} // namespace Zarvek::Platform
