/*
 * Gathers the children a layout group arranges and does the padding and alignment arithmetic for
 * placing them. The horizontal input pass has to come first, since it fills the child list that
 * later steps reuse. The totals stored by SetLayoutInputForAxis are what the group then offers as
 * its own node's sizes.
 */
#include "platform/scene/LayoutGroup.h"

#include <algorithm>

#include "platform/scene/LayoutRebuilder.h"

namespace Zarvek::Platform {

void LayoutGroup::SetPadding(Padding padding) {
    if (_padding != padding) {
        _padding = padding;
        MarkLayoutDirty();
    }
}

void LayoutGroup::SetChildAlignment(Alignment alignment) {
    if (_childAlignment != alignment) {
        _childAlignment = alignment;
        MarkLayoutDirty();
    }
}

void LayoutGroup::CalculateLayoutInput(LayoutAxis axis) {
    if (axis != LayoutAxis::Horizontal) {
        return;
    }
    // The list holds plain pointers without ownership, so it is rebuilt from nothing each time and
    // an entry is usable only while its node exists.
    _children.clear();
    Node& node = GetNode();
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Node& child = node.Child(i);
        if (child.IsActiveInHierarchy() && !LayoutRebuilder::IgnoresLayout(child)) {
            _children.push_back(&child);
        }
    }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible,
                                        LayoutAxis axis) {
    const int i = AxisIndex(axis);
    _totalMin[i] = totalMin;
    _totalPreferred[i] = totalPreferred;
    _totalFlexible[i] = totalFlexible;
}

float LayoutGroup::PaddingOn(LayoutAxis axis) const {
    return axis == LayoutAxis::Horizontal ? _padding.Horizontal() : _padding.Vertical();
}

float LayoutGroup::AlignmentOn(LayoutAxis axis) const {
    return axis == LayoutAxis::Horizontal ? HorizontalFraction(_childAlignment)
                                          : VerticalFractionFromTop(_childAlignment);
}

float LayoutGroup::StartOffset(LayoutAxis axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding + PaddingOn(axis);
    const Vector2 size = GetNode().Size();
    const float available = axis == LayoutAxis::Horizontal ? size.x : size.y;
    // With a width of 200, padding of 10 on each side and content of 100, the surplus is 80 and
    // centred content starts at 10 + 40 = 50. Content of 220 makes the surplus -40 and the start
    // -10, so it sticks out past both edges.
    const float surplus = available - required;
    const float start = axis == LayoutAxis::Horizontal ? _padding.left : _padding.top;
    return start + surplus * AlignmentOn(axis);
}

void LayoutGroup::SetChildAlongAxis(Node& child, LayoutAxis axis, float pos, float size) {
    child.SetInsetAndSizeFromParentEdge(axis == LayoutAxis::Horizontal ? Node::Edge::Left : Node::Edge::Top,
                                        pos, size);
}

void LayoutGroup::SetChildAlongAxis(Node& child, LayoutAxis axis, float pos) {
    // The edge call sets position and size together, so the current size is read back and passed
    // in unchanged.
    const Vector2 size = child.Size();
    SetChildAlongAxis(child, axis, pos, axis == LayoutAxis::Horizontal ? size.x : size.y);
}

} // namespace Zarvek::Platform
