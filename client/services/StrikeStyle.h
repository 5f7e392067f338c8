#pragma once

namespace Zarvek::Client::Services {

// The three looks of a struck line. The value is what the preference store keeps for the
// player's choice, so the numbering never changes; the renderer draws any other value as
// Dissolve, and the settings screen clamps stored values into range.
enum class StrikeStyle : int {
    // A solid bar over a fringe of sparks.
    Dissolve = 0,
    // A thin bar with the sparks scattered over it.
    Spray = 1,
    // Three widening, fading layers of the stroke colour under a near-white core.
    NeonGlow = 2,
};

} // namespace Zarvek::Client::Services
