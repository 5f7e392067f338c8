/*
 * Finds a piece's sprite by style; a style without an entry gives null instead of failing.
 */
#include "client/ui/PieceSprite.h"

namespace Zarvek::Client::UI {

Services::SpriteSet::SpritePtr PieceSprite::Of(const Services::SpriteSet::PieceMap& map,
                                               Services::PieceStyle style) {
    const auto it = map.find(style);
    return it == map.end() ? nullptr : it->second;
}

} // namespace Zarvek::Client::UI
