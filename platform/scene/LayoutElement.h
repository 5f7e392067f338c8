#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/LayoutSource.h"

namespace Zarvek::Platform {

// Layout values set by hand on a node (min, preferred and flexible size per axis; -1 =
// unset), and the switch that takes the node out of its parent's layout group. A set
// value wins over what the node's label, image or group would offer. The UI kit's fixed
// heights, spacers and icons are made of these.
class LayoutElement : public Component, public LayoutSource {
public:
    static constexpr float Unset = -1.0f;

    explicit LayoutElement(Node& node) : Component(node) {}

    float MinWidth() const { return _min[0]; }
    float MinHeight() const { return _min[1]; }
    float PreferredWidth() const { return _preferred[0]; }
    float PreferredHeight() const { return _preferred[1]; }
    float FlexibleWidth() const { return _flexible[0]; }
    float FlexibleHeight() const { return _flexible[1]; }
    bool IgnoreLayout() const { return _ignoreLayout; }

    void SetMinWidth(float value) { Set(_min[0], value); }
    void SetMinHeight(float value) { Set(_min[1], value); }
    void SetPreferredWidth(float value) { Set(_preferred[0], value); }
    void SetPreferredHeight(float value) { Set(_preferred[1], value); }
    void SetFlexibleWidth(float value) { Set(_flexible[0], value); }
    void SetFlexibleHeight(float value) { Set(_flexible[1], value); }
    void SetIgnoreLayout(bool ignore);

    float MinSize(LayoutAxis axis) const override { return _min[AxisIndex(axis)]; }
    float PreferredSize(LayoutAxis axis) const override { return _preferred[AxisIndex(axis)]; }
    float FlexibleSize(LayoutAxis axis) const override { return _flexible[AxisIndex(axis)]; }
    int LayoutPriority() const override { return 1; }

private:
    void Set(float& field, float value);

    float _min[2] = {Unset, Unset};
    float _preferred[2] = {Unset, Unset};
    float _flexible[2] = {Unset, Unset};
    bool _ignoreLayout = false;
};

} // namespace Zarvek::Platform
