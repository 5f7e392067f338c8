#pragma once

#include "client/services/PieceStyle.h"
#include "client/services/SpriteSet.h"

namespace Zarvek::Client::UI {

// Looks up the piece of a style in one of the sprite set's piece maps, for the screens that
// show X and O in the current theme's style (logos, chips, swatches, pictures, the result
// glyph). Stateless.
class PieceSprite {
public:
    // The sprite, or none when the set was never painted for that style.
    static Services::SpriteSet::SpritePtr Of(const Services::SpriteSet::PieceMap& map,
                                             Services::PieceStyle style);
};

} // namespace Zarvek::Client::UI
