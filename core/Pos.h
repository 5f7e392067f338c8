#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace Zarvek::Core {

// A cell coordinate: row R (0 at the top) and column C (0 at the left). A plain mutable value
// with value equality, passed everywhere a cell is named: moves, strike lists, bot answers.
// It may hold coordinates outside the board; Board::InBounds tells.
struct Pos {
    std::int32_t R = 0;
    std::int32_t C = 0;

    constexpr Pos() = default;
    constexpr Pos(std::int32_t r, std::int32_t c) : R(r), C(c) {}

    constexpr bool operator==(const Pos&) const = default;

    // "Pos { R = 3, C = 4 }": the form quoted in the illegal-move message.
    std::string ToString() const;
};

std::ostream& operator<<(std::ostream& out, Pos p);

} // namespace Zarvek::Core

template <> struct std::hash<Zarvek::Core::Pos> {
    std::size_t operator()(Zarvek::Core::Pos p) const noexcept {
        // Both halves kept whole: no two positions collide, also off-board ones.
        const auto r = static_cast<std::uint32_t>(p.R);
        const auto c = static_cast<std::uint32_t>(p.C);
        return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(r) << 32) | c);
    }
};
