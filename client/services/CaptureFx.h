#pragma once

namespace Zarvek::Client::Services {

// The five capture effects the player can choose for a struck line. The value is what the
// preference store keeps, so the numbering never changes; the game effects play any other
// value as FullJuice, and the settings screen clamps stored values into range.
enum class CaptureFx : int {
    // Screen flash, shockwave and sparks, and the strongest board shake.
    FullJuice = 0,
    // Three twinkles per cell and a light shake.
    Sparkle = 1,
    // One expanding bubble ring per cell.
    Bubbles = 2,
    // Shockwave and sparks without the flash.
    SparksWave = 3,
    // Eight falling pixels per cell in the colour of the piece that stood there.
    PixelDissolve = 4,
};

} // namespace Zarvek::Client::Services
