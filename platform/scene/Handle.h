#pragma once

#include <memory>
#include <type_traits>

#include "platform/scene/Lifetime.h"

namespace Zarvek::Platform {

// A weak reference to a node or component that the holder does not own. Timed routines,
// callbacks and controls keep these instead of raw pointers: Get() returns null (and
// IsGone() true) as soon as the object is destroyed, even before its memory is released.
// Copying a handle never allocates. An empty handle counts as gone.
template <class T> class Handle {
public:
    Handle() = default;
    Handle(T* object) : _object(object) {
        if (object) {
            _lifetime = object->LifetimeToken();
        }
    }
    Handle(T& object) : Handle(&object) {}

    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : _object(other.Get()) {
        if (_object) {
            _lifetime = other.LifetimeToken();
        }
    }

    T* Get() const { return _lifetime && _lifetime->alive ? _object : nullptr; }
    bool IsGone() const { return Get() == nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        _object = nullptr;
        _lifetime.reset();
    }

    const std::shared_ptr<const Lifetime>& LifetimeToken() const { return _lifetime; }

    // Two handles are equal when they name the same live object (or are both gone).
    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }

private:
    T* _object = nullptr;
    std::shared_ptr<const Lifetime> _lifetime;
};

} // namespace Zarvek::Platform
