#pragma once

#include <string>

#include "client/services/PieceStyle.h"
#include "core/Player.h"
#include "platform/base/Color.h"

namespace Zarvek::Client::Services {

// One palette: the colours every screen, view and effect paints with, plus the piece style
// and the backdrop key. Filled once by the theme table and read through the theme service;
// owners of nodes with arithmetic colours (pieces, board frame, buttons) use the derived
// members below instead of mixing colours themselves.
struct Theme {
    using Color = Platform::Color;

    std::string Name;
    std::string BgKey;
    PieceStyle Style = PieceStyle::Neon;
    Color Bg;
    Color Surface;
    Color Surface2;
    Color CellA;
    Color CellB;
    Color Gap;
    Color X;
    Color O;
    Color Ink;
    Color Mut;
    Color Strike;
    Color Accent;
    Color OnX;

    // Perceived brightness of the background; decides dark versus light treatment.
    float Luminance() const;
    bool IsDark() const { return Luminance() < 0.5f; }
    // 0 for a black background, 1 from mid-grey upwards.
    float DarkFactor() const;

    Color PieceColor(Core::Player player) const;
    // Colour for a board cell value: live or struck X (1, -1) is X, everything else O.
    Color StoneColor(int cellValue) const;
    // A struck piece's colour: c faded 60 % of the way towards the surface, alpha included.
    Color Dead(Color c) const;
    // O's hue at the given alpha, the outline of secondary buttons and the board frame.
    Color Rim(float alpha) const { return O.WithAlpha(alpha); }
};

} // namespace Zarvek::Client::Services
