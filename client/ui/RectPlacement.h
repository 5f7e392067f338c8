#pragma once

#include "platform/base/Vector2.h"

namespace Zarvek::Platform {
class Node;
}

namespace Zarvek::Client::UI {

// Where a node sits in its parent, as the screens' layout tables write it: anchor min and
// max, pivot, size (the size delta) and anchored position. A value type, so a screen can
// keep one per orientation in a table and apply it on each orientation change.
struct RectPlacement {
    Platform::Vector2 anchorMin{0.5f, 0.5f};
    Platform::Vector2 anchorMax{0.5f, 0.5f};
    Platform::Vector2 pivot{0.5f, 0.5f};
    Platform::Vector2 size{0.0f, 0.0f};
    Platform::Vector2 position{0.0f, 0.0f};

    // One anchor point (min = max) with the given pivot.
    static constexpr RectPlacement At(Platform::Vector2 anchor, Platform::Vector2 pivot,
                                      Platform::Vector2 size, Platform::Vector2 position) {
        return {anchor, anchor, pivot, size, position};
    }
    // Anchored and pivoted at the parent's centre.
    static constexpr RectPlacement Centred(Platform::Vector2 size,
                                           Platform::Vector2 position = {0.0f, 0.0f}) {
        return At({0.5f, 0.5f}, {0.5f, 0.5f}, size, position);
    }

    void ApplyTo(Platform::Node& node) const;

    constexpr bool operator==(const RectPlacement&) const = default;
};

} // namespace Zarvek::Client::UI
