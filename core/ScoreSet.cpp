/*
 * Prints both sides' points on one line, for strings and for streams alike.
 */
#include "core/ScoreSet.h"

#include <ostream>

namespace Zarvek::Core {

std::string ScoreSet::ToString() const {
    return "X=" + std::to_string(_x) + " O=" + std::to_string(_o);
}

std::ostream& operator<<(std::ostream& out, const ScoreSet& s) {
    return out << s.ToString();
}

} // namespace Zarvek::Core
