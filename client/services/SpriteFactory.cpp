/*
 * Computes each sprite from a formula evaluated per pixel. Every maker follows the same path:
 * NewTex allocates a square texture, PaintAll calls the maker's lambda for each pixel, and
 * ToSprite wraps the result. Most shapes turn a distance into alpha through EdgeAlpha, while the
 * vignette and the glow use smooth falloffs. The X and the O differ in their distance formula and
 * stroke widths but share Shade for the style's look. Nothing is kept between calls.
 */
#include "client/services/SpriteFactory.h"

#include <algorithm>
#include <cmath>

namespace Zarvek::Client::Services {

namespace {

using Platform::Color;
using Platform::Texture;
using Platform::Vector2;

float Clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

float Lerp(float p, float q, float t) {
    return p + (q - p) * t;
}

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

Vector2 PixelCentre(int x, int y) {
    return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
}

// Visits every pixel once, row by row from the bottom, and stores what paint returns; the
// texture is applied once at the end so it is uploaded once.
template <typename Paint> void PaintAll(Texture& tex, Paint paint) {
    // The width bounds both loops, so the texture has to be square, as those from NewTex are.
    const int size = tex.Width();
    auto pixels = tex.MutablePixels();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                   static_cast<std::size_t>(x)] = Texture::ToBytes(paint(x, y));
        }
    }
    tex.Apply();
}

} // namespace

SpriteFactory::TexturePtr SpriteFactory::NewTex(int size) {
    return std::make_shared<Texture>(size, size);
}

SpriteFactory::SpritePtr SpriteFactory::ToSprite(const TexturePtr& tex, float border) {
    const Platform::Rect whole{0.0f, 0.0f, static_cast<float>(tex->Width()),
                               static_cast<float>(tex->Height())};
    return std::make_shared<const Platform::Sprite>(tex, whole, Vector2{0.5f, 0.5f}, 100.0f,
                                                    Platform::SpriteBorder{border, border, border, border});
}

// Projects p onto the line and clamps the result to the segment, which gives strokes round ends.
// For p (5, 3) and a segment from (0, 0) to (4, 0), t is 20/16, clamped to 1, so the distance is
// taken to (4, 0): about 3.16.
float SpriteFactory::DistSeg(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float lengthSq = Dot(ab, ab);
    // A degenerate segment is a point; without this the projection divides by zero.
    const float t = lengthSq > 0.0f ? Clamp01(Dot(p - a, ab) / lengthSq) : 0.0f;
    return (p - (a + ab * t)).Length();
}

float SpriteFactory::EdgeAlpha(float d, float edge) {
    // With edge at 10, alpha is 1 up to d = 8.8, 0.5 at 10 and 0 from 11.2 on.
    return 1.0f - Clamp01((d - edge + 1.2f) / 2.4f);
}

// Overwrites a and v whatever they held. half must be above zero because d is divided by it, and v
// can exceed 1 in the Neon, Gem and Clay styles.
void SpriteFactory::Shade(PieceStyle style, float d, float half, int size, [[maybe_unused]] int x, int y,
                          Vector2 pt, float& a, float& v) {
    const auto fsize = static_cast<float>(size);
    a = EdgeAlpha(d, half);
    v = 1.0f;
    // k is 1 on the skeleton and falls to 0 at the stroke's edge; it drives the brighter core of
    // the shaded styles.
    const float k = Clamp01(1.0f - d / half);
    const bool inside = d < half;
    switch (style) {
    case PieceStyle::Neon: {
        const float fade = 1.0f - Clamp01(d / (0.19f * fsize));
        // Taking the maximum keeps the stroke solid and lets the halo show only where it is the
        // stronger. At size 128 the halo reaches 24.3 pixels from the skeleton; at d = 15, outside
        // the stroke, it gives an alpha of about 0.08.
        a = std::max(a, fade * fade * 0.55f);
        v = inside ? Lerp(0.8f, 1.06f, k) : 1.0f;
        break;
    }
    case PieceStyle::Gem: {
        const float fade = 1.0f - Clamp01(d / (0.17f * fsize));
        a = std::max(a, fade * fade * 0.36f);
        const float m = inside ? Lerp(0.93f, 1.05f, k) : 1.0f;
        // Grey rises with the row, from 0.56 at the bottom towards 1.08 at the top, and m then
        // brightens the core. The row is used directly, so the gradient spans the texture and not
        // the stroke.
        v = Lerp(0.56f, 1.08f, Clamp01(static_cast<float>(y) / fsize)) * m;
        break;
    }
    case PieceStyle::Clay: {
        // The light sits left of centre and above it, and brightness falls off with distance from
        // that spot. This style adds no halo.
        const Vector2 lightSpot{0.4f * fsize, 0.64f * fsize};
        const float l = Lerp(0.6f, 1.16f, Clamp01(1.0f - (pt - lightSpot).Length() / (0.58f * fsize)));
        const float m = inside ? Lerp(0.88f, 1.1f, k) : 1.0f;
        // The product can reach 1.16 * 1.1 = 1.276, so the cap at 1.2 does take effect near the
        // light.
        v = std::clamp(l * m, 0.0f, 1.2f);
        break;
    }
    // Flat, like any value outside the enum, keeps the plain edge alpha and full white set above.
    case PieceStyle::Flat:
    default:
        break;
    }
}

SpriteFactory::SpritePtr SpriteFactory::MakeX(int size, PieceStyle style) {
    const auto fsize = static_cast<float>(size);
    const float w = (style == PieceStyle::Clay ? 0.18f : 0.155f) * fsize;
    const float half = w / 2.0f;
    // The margin applies to the skeleton, not to the painted edge: at size 128 the diagonals run
    // between 25.6 and 102.4, and the stroke extends half beyond them.
    const float m = 0.2f * fsize;
    const float n = fsize - m;
    auto tex = NewTex(size);
    PaintAll(*tex, [&](int x, int y) {
        const Vector2 pt = PixelCentre(x, y);
        // The nearer diagonal wins, which joins both strokes into one shape with no seam or double
        // shading where they cross.
        const float d = std::min(DistSeg(pt, {m, m}, {n, n}), DistSeg(pt, {m, n}, {n, m}));
        float a = 0.0f;
        float v = 0.0f;
        Shade(style, d, half, size, x, y, pt, a, v);
        return Color{v, v, v, a};
    });
    return ToSprite(tex);
}

SpriteFactory::SpritePtr SpriteFactory::MakeO(int size, PieceStyle style) {
    const auto fsize = static_cast<float>(size);
    const float c = fsize / 2.0f;
    const float w = (style == PieceStyle::Clay ? 0.2f : 0.17f) * fsize;
    const float half = w / 2.0f;
    // The ring's outer edge stays at 0.37 of the size whatever the stroke width.
    const float radius = c - 0.13f * fsize - half;
    auto tex = NewTex(size);
    PaintAll(*tex, [&](int x, int y) {
        const Vector2 pt = PixelCentre(x, y);
        // The skeleton is a circle, so the distance is how far the pixel lies from it, inwards or
        // outwards. At size 128 its radius is 36.48, or 34.56 for the wider Clay stroke.
        const float d = std::abs((pt - Vector2{c, c}).Length() - radius);
        float a = 0.0f;
        float v = 0.0f;
        Shade(style, d, half, size, x, y, pt, a, v);
        return Color{v, v, v, a};
    });
    return ToSprite(tex);
}

float SpriteFactory::RoundedRectAlpha(int size, int radius, int x, int y) {
    const auto fsize = static_cast<float>(size);
    const auto r = static_cast<float>(radius);
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // by and bx are the distances from the pixel's centre to the nearest horizontal and vertical
    // edge, so one corner formula serves all four corners.
    const float by = std::min(fy + 0.5f, fsize - 0.5f - fy);
    const float bx = std::min(fx + 0.5f, fsize - 0.5f - fx);
    // Within a corner square the depth is measured from the arc, elsewhere from the nearest edge.
    // With radius 18, pixel (0, 0) gets 18 - 24.75 = -6.75, which clamps to clear.
    const float inside =
        (bx < r && by < r) ? r - std::sqrt((by - r) * (by - r) + (bx - r) * (bx - r)) : std::min(bx, by);
    // The ramp lies wholly inside the shape, since the shape fills the texture and has no room for
    // an outer fringe.
    return Clamp01(inside / 1.5f);
}

SpriteFactory::SpritePtr SpriteFactory::MakeRoundedRect(int size, int radius) {
    auto tex = NewTex(size);
    PaintAll(*tex, [&](int x, int y) {
        return Color{1.0f, 1.0f, 1.0f, RoundedRectAlpha(size, radius, x, y)};
    });
    // A border equal to the radius keeps the rounded corners out of the stretched parts when the
    // sprite is nine-sliced.
    return ToSprite(tex, static_cast<float>(radius));
}

SpriteFactory::SpritePtr SpriteFactory::MakeCellTile(int size, int radius) {
    // A one-pixel tile has no rows to spread the gradient over; it gets the top grey.
    const float rows = size > 1 ? static_cast<float>(size - 1) : 1.0f;
    auto tex = NewTex(size);
    PaintAll(*tex, [&](int x, int y) {
        const float g = Lerp(0.88f, 1.0f, Clamp01(static_cast<float>(y) / rows));
        return Color{g, g, g, RoundedRectAlpha(size, radius, x, y)};
    });
    return ToSprite(tex, static_cast<float>(radius));
}

SpriteFactory::SpritePtr SpriteFactory::MakeVignette(int size) {
    const float half = static_cast<float>(size) / 2.0f;
    auto tex = NewTex(size);
    PaintAll(*tex, [&](int x, int y) {
        const float r = (PixelCentre(x, y) - Vector2{half, half}).Length() / half;
        // r is 1 at the middle of each side and about 1.41 in the corners, which clamp to full
        // black. The centre stays clear up to r = 0.45; at 0.725, c is 0.5 and the alpha 0.25.
        const float c = Clamp01((r - 0.45f) / 0.55f);
        return Color{0.0f, 0.0f, 0.0f, c * c};
    });
    return ToSprite(tex);
}

SpriteFactory::SpritePtr SpriteFactory::MakeRing(int size) {
    const auto fsize = static_cast<float>(size);
    const float half = fsize / 2.0f;
    auto tex = NewTex(size);
    PaintAll(*tex, [&](int x, int y) {
        // The band runs from 0.34 to 0.46 of the size, which leaves a margin before the texture's
        // edge at 0.5.
        const float d = std::abs((PixelCentre(x, y) - Vector2{half, half}).Length() - 0.4f * fsize);
        return Color{1.0f, 1.0f, 1.0f, EdgeAlpha(d, 0.06f * fsize)};
    });
    return ToSprite(tex);
}

SpriteFactory::SpritePtr SpriteFactory::MakeGlow(int size) {
    const float half = static_cast<float>(size) / 2.0f;
    const float centre = static_cast<float>(size - 1) / 2.0f;
    auto tex = NewTex(size);
    // Sampled at integer positions around the exact middle, so the glow is symmetric.
    PaintAll(*tex, [&](int x, int y) {
        const float r =
            (Vector2{static_cast<float>(x), static_cast<float>(y)} - Vector2{centre, centre}).Length() / half;
        // Alpha is about 0.25 at r = 0.5 and 0.004 at r = 1, so the glow fades out without a
        // visible rim.
        return Color{1.0f, 1.0f, 1.0f, std::exp(-5.5f * r * r)};
    });
    return ToSprite(tex);
}

SpriteFactory::SpritePtr SpriteFactory::MakeDisc(int size) {
    const auto fsize = static_cast<float>(size);
    const float half = fsize / 2.0f;
    auto tex = NewTex(size);
    PaintAll(*tex, [&](int x, int y) {
        const float d = (PixelCentre(x, y) - Vector2{half, half}).Length();
        // At size 64 the radius is 26.88, leaving about 5 pixels for the soft edge to finish
        // inside the texture.
        return Color{1.0f, 1.0f, 1.0f, EdgeAlpha(d, 0.42f * fsize)};
    });
    return ToSprite(tex);
}

SpriteFactory::SpritePtr SpriteFactory::MakeGear(int size) {
    const auto fsize = static_cast<float>(size);
    const float half = fsize / 2.0f;
    auto tex = NewTex(size);
    PaintAll(*tex, [&](int x, int y) {
        const Vector2 p = PixelCentre(x, y) - Vector2{half, half};
        const float theta = std::atan2(p.y, p.x);
        const float r = p.Length();
        // Eight teeth: a smoothstep of the positive lobes of cos(8 theta) pushes the rim out.
        const float s = Clamp01(std::cos(8.0f * theta));
        const float e = 3.0f * s * s - 2.0f * s * s * s;
        // The rim moves between 0.2775 of the size in the gaps and 0.3225 on the teeth: 26.64 and
        // 30.96 pixels at size 96.
        const float outer = 0.3f * fsize + 0.09f * fsize * (0.25f * e - 0.25f * (1.0f - e));
        const float f = Clamp01((r - outer + 1.2f) / 2.4f);
        const float g = Clamp01((r - 0.13f * fsize + 1.2f) / 2.4f);
        // f rises across the outer rim and g across the central hole's edge. The minimum keeps a
        // pixel opaque only when it is inside the rim and outside the hole.
        return Color{1.0f, 1.0f, 1.0f, std::min(1.0f - f, g)};
    });
    return ToSprite(tex);
}

} // namespace Zarvek::Client::Services
