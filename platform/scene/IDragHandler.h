#pragma once

#include "platform/scene/PointerEvent.h"

namespace Zarvek::Platform {

// Implemented by components that react when the pointer that went down on it moves while still held.
// The event system calls every such handler on the nearest node up from the hit graphic
// that has one.
class IDragHandler {
public:
    virtual void OnDrag(const PointerEvent& event) = 0;

protected:
    ~IDragHandler() = default;
};

} // namespace Zarvek::Platform
