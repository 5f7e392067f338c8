#pragma once

#include "platform/base/Color.h"

namespace Zarvek::Platform {

// The colours a control's state multiplies into its target graphic, and how long the
// change takes (unscaled seconds). The defaults are the platform's.
struct ColorTints {
    Color normal{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color selected{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;

    bool operator==(const ColorTints&) const = default;
};

} // namespace Zarvek::Platform
