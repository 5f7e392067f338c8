/*
 * Turns an axis into its text, which the stream operator and AxisSelection::ToString reuse; the
 * switch has no default, so compilers can warn about an unhandled member.
 */
#include "core/Axis.h"

#include <ostream>

namespace Zarvek::Core {

std::string ToString(Axis axis) {
    switch (axis) {
    case Axis::Horizontal:
        return "Horizontal";
    case Axis::DiagMain:
        return "DiagMain";
    case Axis::Vertical:
        return "Vertical";
    case Axis::DiagAnti:
        return "DiagAnti";
    }
    return std::to_string(static_cast<std::int32_t>(axis));
}

std::ostream& operator<<(std::ostream& out, Axis axis) {
    return out << ToString(axis);
}

} // namespace Zarvek::Core
