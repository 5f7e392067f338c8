#pragma once

#include "platform/scene/LayoutAxis.h"

namespace Zarvek::Platform {

// Implemented by components that set rectangles during the layout pass: layout groups
// (their children) and content size fitters (their own node). The pass calls
// SetLayout(Horizontal) over a whole subtree top-down, then SetLayout(Vertical), so a
// label's height can depend on the width it was given.
class LayoutController {
public:
    virtual void SetLayout(LayoutAxis axis) = 0;
    // Controllers that size their own node run before those that place children.
    virtual bool ControlsOwnSize() const { return false; }

protected:
    ~LayoutController() = default;
};

} // namespace Zarvek::Platform
