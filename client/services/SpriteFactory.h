#pragma once

#include <memory>

#include "client/services/PieceStyle.h"
#include "platform/base/Vector2.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Client::Services {

// Paints every shape the game shows (pieces, discs, rings, glows, panels, the gear, the
// vignette) pixel by pixel into square textures and wraps them as sprites. Shapes are
// white or grey with the shape in alpha, so one sprite serves every theme through tinting;
// only the pieces' shading depends on the piece style. Used once at start-up by the sprite
// set, the board view and the backdrop. Pixel (x, y) counts rows from the bottom and is
// sampled at its centre unless a shape says otherwise; each texture is written once and
// applied once.
class SpriteFactory {
public:
    using Vector2 = Platform::Vector2;
    using SpritePtr = std::shared_ptr<const Platform::Sprite>;
    using TexturePtr = std::shared_ptr<Platform::Texture>;

    // Nine-slice border of every sprite that does not name its own.
    static constexpr float DefaultBorder = 8.0f;

    static SpritePtr MakeX(int size, PieceStyle style);
    static SpritePtr MakeO(int size, PieceStyle style);

    // Alpha a and grey v of a piece pixel at distance d from the piece's skeleton, for a
    // stroke of half width `half`; y is the integer row and pt the pixel centre.
    static void Shade(PieceStyle style, float d, float half, int size, int x, int y, Vector2 pt, float& a,
                      float& v);

    static SpritePtr MakeRoundedRect(int size, int radius);
    // The rounded rectangle with a soft vertical gradient, brighter at the top.
    static SpritePtr MakeCellTile(int size, int radius);
    static SpritePtr MakeVignette(int size);
    static SpritePtr MakeRing(int size);
    static SpritePtr MakeGlow(int size);
    static SpritePtr MakeDisc(int size);
    static SpritePtr MakeGear(int size);

    static TexturePtr NewTex(int size);
    static SpritePtr ToSprite(const TexturePtr& tex) { return ToSprite(tex, DefaultBorder); }
    static SpritePtr ToSprite(const TexturePtr& tex, float border);

    static float DistSeg(Vector2 p, Vector2 a, Vector2 b);
    // Alpha of an edge lying at `edge` of the distance d: a ramp 2.4 pixels wide centred on
    // the edge, so shapes stay smooth under bilinear scaling.
    static float EdgeAlpha(float d, float edge);

private:
    static float RoundedRectAlpha(int size, int radius, int x, int y);
};

} // namespace Zarvek::Client::Services
