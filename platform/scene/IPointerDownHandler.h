#pragma once

#include "platform/scene/PointerEvent.h"

namespace Zarvek::Platform {

// Implemented by components that react when a pointer goes down on the node or a descendant without a nearer
// handler. The event system calls every such handler on the nearest node up from the hit graphic that has
// one.
class IPointerDownHandler {
public:
    virtual void OnPointerDown(const PointerEvent& event) = 0;

protected:
    ~IPointerDownHandler() = default;
};

} // namespace Zarvek::Platform
