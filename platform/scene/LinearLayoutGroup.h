#pragma once

#include "platform/scene/LayoutGroup.h"

namespace Zarvek::Platform {

// The row and column groups' shared algorithm: children side by side along one axis
// with spacing between them, and per axis whether the group controls the children's size
// and whether it force-expands them (every child gets at least flexible 1). Both switches
// start off. HorizontalLayoutGroup and VerticalLayoutGroup pick the axis.
class LinearLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return _spacing; }
    void SetSpacing(float spacing);
    bool ChildControlWidth() const { return _controlSize[0]; }
    bool ChildControlHeight() const { return _controlSize[1]; }
    bool ChildForceExpandWidth() const { return _forceExpand[0]; }
    bool ChildForceExpandHeight() const { return _forceExpand[1]; }
    void SetChildControlWidth(bool control) { SetFlag(_controlSize[0], control); }
    void SetChildControlHeight(bool control) { SetFlag(_controlSize[1], control); }
    void SetChildForceExpandWidth(bool expand) { SetFlag(_forceExpand[0], expand); }
    void SetChildForceExpandHeight(bool expand) { SetFlag(_forceExpand[1], expand); }

    void CalculateLayoutInput(LayoutAxis axis) override;
    void SetLayout(LayoutAxis axis) override;

protected:
    LinearLayoutGroup(Node& node, LayoutAxis mainAxis) : LayoutGroup(node), _mainAxis(mainAxis) {}

private:
    struct ChildSizes {
        float min;
        float preferred;
        float flexible;
    };

    ChildSizes GetChildSizes(const Node& child, LayoutAxis axis) const;
    void SetFlag(bool& field, bool value);

    LayoutAxis _mainAxis;
    float _spacing = 0.0f;
    bool _controlSize[2] = {false, false};
    bool _forceExpand[2] = {false, false};
};

} // namespace Zarvek::Platform
