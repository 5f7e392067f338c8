#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/LayoutController.h"

namespace Zarvek::Platform {

// Sets its own node's size on each axis to the node's min or preferred layout value
// (its group's totals, its label's text size ...), or leaves that axis alone. Cards whose
// height follows their content use one.
class ContentSizeFitter : public Component, public LayoutController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    explicit ContentSizeFitter(Node& node) : Component(node) {}

    FitMode HorizontalFit() const { return _fit[0]; }
    FitMode VerticalFit() const { return _fit[1]; }
    void SetHorizontalFit(FitMode mode) { SetFit(0, mode); }
    void SetVerticalFit(FitMode mode) { SetFit(1, mode); }

    void SetLayout(LayoutAxis axis) override;
    bool ControlsOwnSize() const override { return true; }

private:
    void SetFit(int axis, FitMode mode);

    FitMode _fit[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

} // namespace Zarvek::Platform
