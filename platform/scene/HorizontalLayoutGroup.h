#pragma once

#include "platform/scene/LinearLayoutGroup.h"

namespace Zarvek::Platform {

// Lays its children out left to right in a row (bottom bars, chips, button rows).
class HorizontalLayoutGroup : public LinearLayoutGroup {
public:
    explicit HorizontalLayoutGroup(Node& node) : LinearLayoutGroup(node, LayoutAxis::Horizontal) {}
};

} // namespace Zarvek::Platform
