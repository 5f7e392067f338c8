#pragma once

#include "platform/scene/LayoutAxis.h"

namespace Zarvek::Platform {

// Implemented by components that offer layout values for their node: labels (text size),
// images (sprite size), layout groups (their children's totals) and layout elements
// (values set by hand). The layout pass asks each for its values per axis, children
// before parents, after calling CalculateLayoutInput for that axis. A negative value
// means "not offered".
class LayoutSource {
public:
    virtual void CalculateLayoutInput(LayoutAxis axis) { (void)axis; }
    virtual float MinSize(LayoutAxis axis) const = 0;
    virtual float PreferredSize(LayoutAxis axis) const = 0;
    virtual float FlexibleSize(LayoutAxis axis) const = 0;
    // A set value of a source with a higher priority wins over the others (layout
    // elements use 1, every computed source 0).
    virtual int LayoutPriority() const { return 0; }

protected:
    ~LayoutSource() = default;
};

} // namespace Zarvek::Platform
