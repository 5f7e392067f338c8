#pragma once

#include <cstdint>

#include "platform/base/Vector2.h"

namespace Zarvek::Platform {

// What a pointer handler learns about one pointer happening: which pointer (0 = mouse,
// 1 and up = touches), where it is and where it went down, in canvas units.
struct PointerEvent {
    std::int64_t pointerId = 0;
    Vector2 position;
    Vector2 pressPosition;
    Vector2 delta;

    bool IsTouch() const { return pointerId != 0; }
};

} // namespace Zarvek::Platform
