#include "platform/scene/LinearLayoutGroup.h"

#include <algorithm>

#include "platform/scene/LayoutRebuilder.h"

namespace Zarvek::Platform {

namespace {
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float AxisValue(Vector2 v, LayoutAxis axis) {
    return axis == LayoutAxis::Horizontal ? v.x : v.y;
}
} // namespace

void LinearLayoutGroup::SetSpacing(float spacing) {
    if (_spacing != spacing) {
        _spacing = spacing;
        MarkLayoutDirty();
    }
}

void LinearLayoutGroup::SetFlag(bool& field, bool value) {
    if (field != value) {
        field = value;
        MarkLayoutDirty();
    }
}

// On an axis the group controls, a child offers its own values (preferred never below
// min); on an axis it does not, its current size is both min and preferred. Force
// expand makes every child flexible so spare room is shared out.
LinearLayoutGroup::ChildSizes LinearLayoutGroup::GetChildSizes(const Node& child, LayoutAxis axis) const {
    const int i = AxisIndex(axis);
    ChildSizes sizes{};
    if (_controlSize[i]) {
        sizes.min = LayoutRebuilder::MinSize(child, axis);
        sizes.preferred = std::max(sizes.min, LayoutRebuilder::PreferredSize(child, axis));
        sizes.flexible = LayoutRebuilder::FlexibleSize(child, axis);
    } else {
        sizes.min = sizes.preferred = AxisValue(child.Size(), axis);
        sizes.flexible = 0.0f;
    }
    if (_forceExpand[i]) {
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    }
    return sizes;
}

void LinearLayoutGroup::CalculateLayoutInput(LayoutAxis axis) {
    LayoutGroup::CalculateLayoutInput(axis);
    const bool alongMain = axis == _mainAxis;
    const auto& children = LayoutChildren();
    float totalMin = PaddingOn(axis);
    float totalPreferred = totalMin;
    float totalFlexible = 0.0f;
    for (const Node* child : children) {
        const ChildSizes sizes = GetChildSizes(*child, axis);
        if (alongMain) {
            totalMin += sizes.min + _spacing;
            totalPreferred += sizes.preferred + _spacing;
            totalFlexible += sizes.flexible;
        } else {
            totalMin = std::max(totalMin, sizes.min + PaddingOn(axis));
            totalPreferred = std::max(totalPreferred, sizes.preferred + PaddingOn(axis));
            totalFlexible = std::max(totalFlexible, sizes.flexible);
        }
    }
    if (alongMain && !children.empty()) {
        // Spacing goes between children only.
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void LinearLayoutGroup::SetLayout(LayoutAxis axis) {
    const int i = AxisIndex(axis);
    const float size = AxisValue(GetNode().Size(), axis);
    const bool control = _controlSize[i];
    const float alignment = AlignmentOn(axis);
    const auto& children = LayoutChildren();

    if (axis != _mainAxis) {
        // Across: a controlled child fills the padded area (up to its preferred size when
        // it is not flexible); each is placed inside the area by the alignment.
        const float innerSize = size - PaddingOn(axis);
        for (Node* child : children) {
            const ChildSizes sizes = GetChildSizes(*child, axis);
            const float required = std::clamp(
                innerSize, sizes.min, std::max(sizes.min, sizes.flexible > 0.0f ? size : sizes.preferred));
            if (control) {
                SetChildAlongAxis(*child, axis, StartOffset(axis, required), required);
            } else {
                const float own = AxisValue(child->Size(), axis);
                SetChildAlongAxis(*child, axis, StartOffset(axis, own));
            }
        }
        return;
    }

    // Along: the totals (which include padding and spacing) decide how far children grow
    // from min towards preferred, and how spare room is shared among the flexible ones.
    const float totalMin = MinSize(axis);
    const float totalPreferred = PreferredSize(axis);
    const float totalFlexible = FlexibleSize(axis);
    float pos = axis == LayoutAxis::Horizontal ? GetPadding().left : GetPadding().top;
    float flexibleMultiplier = 0.0f;
    const float surplus = size - totalPreferred;
    if (surplus > 0.0f) {
        if (totalFlexible <= 0.0f) {
            pos = StartOffset(axis, totalPreferred - PaddingOn(axis));
        } else {
            flexibleMultiplier = surplus / totalFlexible;
        }
    }
    float minToPreferred = 1.0f;
    if (totalMin != totalPreferred) {
        minToPreferred = Clamp01((size - totalMin) / (totalPreferred - totalMin));
    }
    for (Node* child : children) {
        const ChildSizes sizes = GetChildSizes(*child, axis);
        float childSize = sizes.min + (sizes.preferred - sizes.min) * minToPreferred;
        childSize += sizes.flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            const float own = AxisValue(child->Size(), axis);
            SetChildAlongAxis(*child, axis, pos + (childSize - own) * alignment);
        }
        pos += childSize + _spacing;
    }
}

} // namespace Zarvek::Platform
