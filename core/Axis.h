#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Zarvek::Core {

// The four lines through a cell along which pieces are struck. The value indexes the rules'
// direction table (Rules::Dirs) and the selection map, and the rules always examine the axes
// in this order.
enum class Axis : std::int32_t {
    Horizontal = 0, // along a row, step (0, +1)
    DiagMain = 1,   // down-right, step (+1, +1)
    Vertical = 2,   // along a column, step (+1, 0)
    DiagAnti = 3,   // down-left, step (+1, -1)
};

inline constexpr std::int32_t AxisCount = 4;

// The member's name; any other stored value prints as its number.
std::string ToString(Axis axis);
std::ostream& operator<<(std::ostream& out, Axis axis);

} // namespace Zarvek::Core
