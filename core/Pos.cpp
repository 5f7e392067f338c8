/*
 * Prints a position in one form, the stream operator reusing the text ToString builds.
 */
#include "core/Pos.h"

#include <ostream>

namespace Zarvek::Core {

std::string Pos::ToString() const {
    return "Pos { R = " + std::to_string(R) + ", C = " + std::to_string(C) + " }";
}

std::ostream& operator<<(std::ostream& out, Pos p) {
    return out << p.ToString();
}

} // namespace Zarvek::Core
