#pragma once

namespace Zarvek::Platform {

// Implemented by components that want to hear when their node's rectangle changes size,
// whatever changed it (window, anchors, layout), and once each time they become active
// and enabled. The scene calls it in the frame's resize-notification step, after layout;
// the handler may change layout again, and the frame settles that in a few passes.
class IRectResizedHandler {
public:
    virtual void OnRectResized() = 0;

protected:
    ~IRectResizedHandler() = default;
};

} // namespace Zarvek::Platform
