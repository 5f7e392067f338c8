#pragma once

namespace Zarvek::Platform {

// One of the two directions layout works along; also an index into per-axis values.
enum class LayoutAxis { Horizontal = 0, Vertical = 1 };

constexpr int AxisIndex(LayoutAxis axis) {
    return static_cast<int>(axis);
}

} // namespace Zarvek::Platform
