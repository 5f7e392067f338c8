#pragma once

#include "platform/scene/PointerEvent.h"

namespace Zarvek::Platform {

// Implemented by components that react when the pointer that went down on it is released, wherever that
// happens. The event system calls every such handler on the nearest node up from the graphic that was hit
// when the pointer went down.
class IPointerUpHandler {
public:
    virtual void OnPointerUp(const PointerEvent& event) = 0;

protected:
    ~IPointerUpHandler() = default;
};

} // namespace Zarvek::Platform
