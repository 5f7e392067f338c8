/*
 * Paints an X and an O for each piece style at one shared size, then the single sprites that do
 * not depend on style.
 */
#include "client/services/SpriteSet.h"

#include "client/services/SpriteFactory.h"

namespace Zarvek::Client::Services {

void SpriteSet::Fill() {
    for (const PieceStyle style : AllPieceStyles) {
        X[style] = SpriteFactory::MakeX(PieceSize, style);
        O[style] = SpriteFactory::MakeO(PieceSize, style);
    }
    Disc = SpriteFactory::MakeDisc(64);
    Glow = SpriteFactory::MakeGlow(128);
    Gear = SpriteFactory::MakeGear(96);
    Ring = SpriteFactory::MakeRing(72);
    // The radius doubles as the nine-slice border, so it must stay under half the size: 18 of 48
    // leaves a 12-pixel middle to stretch.
    Round = SpriteFactory::MakeRoundedRect(48, 18);
    Bar = SpriteFactory::MakeRoundedRect(16, 4);
}

} // namespace Zarvek::Client::Services
