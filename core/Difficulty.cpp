/*
 * Names a difficulty for output; the return after the switch keeps a value cast from outside the
 * enum printable, and the stream operator writes the same text.
 */
#include "core/Difficulty.h"

#include <ostream>

namespace Zarvek::Core {

std::string ToString(Difficulty difficulty) {
    switch (difficulty) {
    case Difficulty::Easy:
        return "Easy";
    case Difficulty::Medium:
        return "Medium";
    case Difficulty::Hard:
        return "Hard";
    }
    return std::to_string(static_cast<std::int32_t>(difficulty));
}

std::ostream& operator<<(std::ostream& out, Difficulty difficulty) {
    return out << ToString(difficulty);
}

} // namespace Zarvek::Core
