#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/Player.h"

namespace Zarvek::Core {

// The points of both sides, an immutable pair with value equality. The game state replaces
// its pair after every scoring move; the HUD and the result card read it.
class ScoreSet {
public:
    constexpr ScoreSet() = default;
    constexpr ScoreSet(std::int32_t x, std::int32_t o) : _x(x), _o(o) {}

    // X's points for X, O's for any other value.
    constexpr std::int32_t operator[](Player p) const { return p == Player::X ? _x : _o; }
    // A new pair with delta added to p's points (O's for any value other than X).
    constexpr ScoreSet With(Player p, std::int32_t delta) const {
        return p == Player::X ? ScoreSet(_x + delta, _o) : ScoreSet(_x, _o + delta);
    }
    // +1 when X leads, -1 when O leads, 0 when level.
    constexpr std::int32_t Leader() const { return _x > _o ? 1 : (_x < _o ? -1 : 0); }

    constexpr bool operator==(const ScoreSet&) const = default;

    // "X=3 O=5".
    std::string ToString() const;

private:
    std::int32_t _x = 0;
    std::int32_t _o = 0;
};

std::ostream& operator<<(std::ostream& out, const ScoreSet& s);

} // namespace Zarvek::Core
