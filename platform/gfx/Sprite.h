#pragma once

#include <memory>

#include "platform/base/Rect.h"
#include "platform/base/Vector2.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

// Nine-slice border in sprite pixels: the parts of the sprite that keep their size when
// a sliced image stretches.
struct SpriteBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    constexpr bool IsZero() const { return left == 0.0f && bottom == 0.0f && right == 0.0f && top == 0.0f; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

// A region of a texture drawn by images: its rectangle in texture pixels, a pivot
// (fraction of the region), its pixels per unit (100 unless said otherwise) and an
// optional nine-slice border. Immutable once made; shared by every image that shows it.
class Sprite {
public:
    Sprite(std::shared_ptr<Texture> texture, Rect pixelRect, Vector2 pivot, float pixelsPerUnit = 100.0f,
           SpriteBorder border = {});

    const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
    const Rect& PixelRect() const { return _rect; }
    Vector2 Pivot() const { return _pivot; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    const SpriteBorder& Border() const { return _border; }
    bool HasBorder() const { return !_border.IsZero(); }
    // The region's lower-left and upper-right corners in texture coordinates 0..1.
    Rect UvRect() const;

private:
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vector2 _pivot;
    float _pixelsPerUnit;
    SpriteBorder _border;
};

} // namespace Zarvek::Platform
