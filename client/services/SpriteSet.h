#pragma once

#include <map>
#include <memory>

#include "client/services/PieceStyle.h"
#include "platform/gfx/Sprite.h"

namespace Zarvek::Platform {
class Font;
}

namespace Zarvek::Client::Services {

// The sprites and the font shared by the UI kit, the screens and the effect services. One
// instance lives for the whole run: start-up code calls Fill() once, sets Font, and hands
// the set on; nothing changes it afterwards. Pieces come in every style so a theme switch
// only picks other entries.
struct SpriteSet {
    using SpritePtr = std::shared_ptr<const Platform::Sprite>;
    using PieceMap = std::map<PieceStyle, SpritePtr>;

    // Side of the piece textures, in pixels.
    static constexpr int PieceSize = 128;

    std::shared_ptr<Platform::Font> Font;
    PieceMap X;
    PieceMap O;
    SpritePtr Disc;
    SpritePtr Glow;
    SpritePtr Gear;
    SpritePtr Ring;
    // Nine-sliced rounded panel: cards, buttons, chips, pills, rails, board frame.
    SpritePtr Round;
    // Nine-sliced small bar: strike segments and slider track and fill.
    SpritePtr Bar;

    // Paints every sprite of the set; the font is left to the caller, which loads it.
    void Fill();
};

} // namespace Zarvek::Client::Services
