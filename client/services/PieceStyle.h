#pragma once

#include <array>
#include <cstdint>

namespace Zarvek::Client::Services {

// The shading in which X and O pieces are painted. Each theme names one; every value is
// painted once at start-up so that switching themes only swaps sprites. Stored as an int.
enum class PieceStyle : std::int32_t { Neon = 0, Gem = 1, Clay = 2, Flat = 3 };

// Every style, in value order, for painters that must cover them all.
inline constexpr std::array<PieceStyle, 4> AllPieceStyles{PieceStyle::Neon, PieceStyle::Gem, PieceStyle::Clay,
                                                          PieceStyle::Flat};

} // namespace Zarvek::Client::Services
