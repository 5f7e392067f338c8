#pragma once

#include "platform/scene/LinearLayoutGroup.h"

namespace Zarvek::Platform {

// Lays its children out top to bottom in a column (cards, settings blocks, menus).
class VerticalLayoutGroup : public LinearLayoutGroup {
public:
    explicit VerticalLayoutGroup(Node& node) : LinearLayoutGroup(node, LayoutAxis::Vertical) {}
};

} // namespace Zarvek::Platform
