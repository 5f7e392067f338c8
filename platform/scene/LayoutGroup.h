#pragma once

#include <vector>

#include "platform/base/Alignment.h"
#include "platform/scene/Component.h"
#include "platform/scene/LayoutController.h"
#include "platform/scene/LayoutSource.h"
#include "platform/scene/Node.h"
#include "platform/scene/Padding.h"

namespace Zarvek::Platform {

// What every layout group shares: padding, the alignment of its children, the list of
// children it lays out (active ones that do not ignore layout), the totals it offers as
// its node's own layout values, and the helpers that place a child on one axis.
class LayoutGroup : public Component, public LayoutSource, public LayoutController {
public:
    const Padding& GetPadding() const { return _padding; }
    void SetPadding(Padding padding);
    Alignment ChildAlignment() const { return _childAlignment; }
    void SetChildAlignment(Alignment alignment);

    float MinSize(LayoutAxis axis) const override { return _totalMin[AxisIndex(axis)]; }
    float PreferredSize(LayoutAxis axis) const override { return _totalPreferred[AxisIndex(axis)]; }
    float FlexibleSize(LayoutAxis axis) const override { return _totalFlexible[AxisIndex(axis)]; }

    // The first pass of each layout (horizontal) collects the children; the rest reuse them.
    void CalculateLayoutInput(LayoutAxis axis) override;

protected:
    explicit LayoutGroup(Node& node) : Component(node) {}

    const std::vector<Node*>& LayoutChildren() const { return _children; }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, LayoutAxis axis);
    float PaddingOn(LayoutAxis axis) const;
    // Fraction of free space placed before the content on the axis (0 left/top ... 1).
    float AlignmentOn(LayoutAxis axis) const;
    // Where content of the given size (padding excluded) starts, from the left or top edge.
    float StartOffset(LayoutAxis axis, float requiredSpaceWithoutPadding) const;
    // Places a child `pos` units in from the left (horizontal) or top (vertical) edge,
    // with the given size, or keeping its current size.
    static void SetChildAlongAxis(Node& child, LayoutAxis axis, float pos, float size);
    static void SetChildAlongAxis(Node& child, LayoutAxis axis, float pos);

private:
    Padding _padding;
    Alignment _childAlignment = Alignment::UpperLeft;
    std::vector<Node*> _children;
    float _totalMin[2] = {0.0f, 0.0f};
    float _totalPreferred[2] = {0.0f, 0.0f};
    float _totalFlexible[2] = {0.0f, 0.0f};
};

} // namespace Zarvek::Platform
