#pragma once

#include "platform/scene/Component.h"

namespace Zarvek::Platform {

// Restricts drawing and hit testing of its node's descendants to the node's rectangle
// (its axis-aligned bounds on screen); clips inside clips intersect. The settings
// screen's effect preview box uses one.
class Clip : public Component {
public:
    explicit Clip(Node& node) : Component(node) {}
};

} // namespace Zarvek::Platform
