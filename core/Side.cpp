/*
 * Turns a strike's side into text, with the stream operator printing whatever ToString returns,
 * numbers for stray values included.
 */
#include "core/Side.h"

#include <ostream>

namespace Zarvek::Core {

std::string ToString(Side side) {
    switch (side) {
    case Side::Neg:
        return "Neg";
    case Side::Pos:
        return "Pos";
    }
    return std::to_string(static_cast<std::int32_t>(side));
}

std::ostream& operator<<(std::ostream& out, Side side) {
    return out << ToString(side);
}

} // namespace Zarvek::Core
