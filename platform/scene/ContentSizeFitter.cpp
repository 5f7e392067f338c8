/*
 * Sizes a node to its own minimum or preferred layout value, one axis per call. Changing a fit
 * mode only queues layout; the size itself changes when SetLayout runs.
 */
#include "platform/scene/ContentSizeFitter.h"

#include "platform/scene/LayoutRebuilder.h"
#include "platform/scene/Node.h"

namespace Zarvek::Platform {

void ContentSizeFitter::SetFit(int axis, FitMode mode) {
    if (_fit[axis] != mode) {
        _fit[axis] = mode;
        MarkLayoutDirty();
    }
}

void ContentSizeFitter::SetLayout(LayoutAxis axis) {
    const FitMode mode = _fit[AxisIndex(axis)];
    // Returning here leaves whatever size the axis already has.
    if (mode == FitMode::Unconstrained) {
        return;
    }
    Node& node = GetNode();
    const float size = mode == FitMode::MinSize ? LayoutRebuilder::MinSize(node, axis)
                                                : LayoutRebuilder::PreferredSize(node, axis);
    node.SetSizeWithCurrentAnchors(axis, size);
}

} // namespace Zarvek::Platform
