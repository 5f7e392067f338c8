/*
 * Turns a side into text; the stream operator goes through ToString, so both print alike, stray
 * values included.
 */
#include "core/Player.h"

#include <ostream>

namespace Zarvek::Core {

std::string ToString(Player player) {
    switch (player) {
    case Player::X:
        return "X";
    case Player::O:
        return "O";
    }
    return std::to_string(static_cast<std::int32_t>(player));
}

std::ostream& operator<<(std::ostream& out, Player player) {
    return out << ToString(player);
}

} // namespace Zarvek::Core
