#pragma once

#include "platform/scene/PointerEvent.h"

namespace Zarvek::Platform {

// Implemented by components that react when a pointer that went down on it is released over it again.
// The event system calls every such handler on the nearest node up from the hit graphic
// that has one.
class IPointerClickHandler {
public:
    virtual void OnPointerClick(const PointerEvent& event) = 0;

protected:
    ~IPointerClickHandler() = default;
};

} // namespace Zarvek::Platform
