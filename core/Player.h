#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Zarvek::Core {

// One of the two sides of a match. The value is also the cell value of that side's active
// piece on the board, and its negation the value of its struck piece, so the board, the
// online snapshot and the rules all share one encoding. X always opens a new match.
enum class Player : std::int32_t { X = 1, O = 2 };

// "X" or "O"; any other stored value prints as its number.
std::string ToString(Player player);
std::ostream& operator<<(std::ostream& out, Player player);

} // namespace Zarvek::Core
