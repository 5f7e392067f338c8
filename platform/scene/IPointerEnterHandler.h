#pragma once

#include "platform/scene/PointerEvent.h"

namespace Zarvek::Platform {

// Implemented by components that react when a pointer moves onto the node (or one of its descendants).
// The event system calls it on every node the pointer enters, from the hit graphic's node
// up to the first node that stays under the pointer.
class IPointerEnterHandler {
public:
    virtual void OnPointerEnter(const PointerEvent& event) = 0;

protected:
    ~IPointerEnterHandler() = default;
};

} // namespace Zarvek::Platform
