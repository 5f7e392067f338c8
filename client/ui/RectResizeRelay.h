#pragma once

#include <functional>

#include "platform/scene/Component.h"
#include "platform/scene/IRectResizedHandler.h"

namespace Zarvek::Platform {
class Node;
}

namespace Zarvek::Client::UI {

// Reports size changes of its node's rectangle: onChange runs after the frame's layout
// whenever the size changed (window, anchors, layout, whatever caused it) and once each
// time the component becomes active and enabled, so a callback set right after adding it
// still hears the first size. The application puts one on the UI root for its orientation
// layout; the game screen puts one on its panel.
class RectResizeRelay : public Platform::Component, public Platform::IRectResizedHandler {
public:
    explicit RectResizeRelay(Platform::Node& node) : Component(node) {}

    // May be empty.
    std::function<void()> onChange;

    void OnRectResized() override;
};

} // namespace Zarvek::Client::UI
