#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Zarvek::Core {

// How hard the computer opponent plays, chosen on the menu and fixed for a bot's life. Easy
// mostly plays at random, Medium takes the best immediate gain, Hard also weighs the
// opponent's best reply; any stored value other than Easy and Medium plays as Hard.
enum class Difficulty : std::int32_t { Easy = 0, Medium = 1, Hard = 2 };

// The member's name; any other stored value prints as its number.
std::string ToString(Difficulty difficulty);
std::ostream& operator<<(std::ostream& out, Difficulty difficulty);

} // namespace Zarvek::Core
