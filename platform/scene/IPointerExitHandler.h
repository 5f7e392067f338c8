#pragma once

#include "platform/scene/PointerEvent.h"

namespace Zarvek::Platform {

// Implemented by components that react when a pointer leaves the node (a touch also leaves when it lifts).
// The event system calls it on every node the pointer leaves, from the hit graphic's node
// up to the first node that stays under the pointer.
class IPointerExitHandler {
public:
    virtual void OnPointerExit(const PointerEvent& event) = 0;

protected:
    ~IPointerExitHandler() = default;
};

} // namespace Zarvek::Platform
