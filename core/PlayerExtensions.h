#pragma once

#include <cstdint>

#include "core/Player.h"

namespace Zarvek::Core {

// Helpers on Player used wherever the turn passes or a cell value is compared with a side:
// the rules, the game state, the bot and the views that paint pieces.
struct PlayerExtensions {
    // O for X; every other value, O included, gives X, so a stray value still yields a valid side.
    static constexpr Player Other(Player p) { return p == Player::X ? Player::O : Player::X; }
    // The cell value of p's active piece (1 or 2).
    static constexpr std::int32_t Active(Player p) { return static_cast<std::int32_t>(p); }
    // The cell value of p's struck piece (-1 or -2).
    static constexpr std::int32_t Dead(Player p) { return -static_cast<std::int32_t>(p); }
};

} // namespace Zarvek::Core
