/*
 * Turns a sprite, or the lack of one, into quads for drawing and into preferred sizes for layout.
 * Populate takes one of three paths: a plain coloured quad, a single sprite quad, or up to nine
 * quads for a sliced sprite. Sliced borders and preferred sizes use the same scale, so the size
 * offered to layout is just enough to draw the borders unshrunk.
 */
#include "platform/scene/Image.h"

#include <cmath>
#include <utility>

#include "platform/scene/Node.h"

namespace Zarvek::Platform {

namespace {
constexpr float ReferencePixelsPerUnit = 100.0f;
constexpr float MinMultiplier = 0.01f;
} // namespace

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
    if (_sprite != sprite) {
        _sprite = std::move(sprite);
        MarkLayoutDirty();
    }
}

void Image::SetType(Type type) {
    if (_type != type) {
        _type = type;
        MarkLayoutDirty();
    }
}

void Image::SetPixelsPerUnitMultiplier(float multiplier) {
    // NaN compares false with every number, so the less-than test alone would let it through; once
    // stored it would also differ from itself and mark layout dirty on every call.
    if (!std::isfinite(multiplier) || multiplier < MinMultiplier) {
        multiplier = MinMultiplier;
    }
    if (_multiplier != multiplier) {
        _multiplier = multiplier;
        MarkLayoutDirty();
    }
}

// Needs a sprite; both callers run only once one is known to be set. A sprite with 50 pixels per
// unit and a multiplier of 2 gives 100 / (50 * 2) = 1 unit per pixel.
float Image::UnitsPerSpritePixel() const {
    return ReferencePixelsPerUnit / (_sprite->PixelsPerUnit() * _multiplier);
}

float Image::PreferredSize(LayoutAxis axis) const {
    if (!_sprite) {
        return 0.0f;
    }
    const bool horizontal = axis == LayoutAxis::Horizontal;
    // The middle of a sliced sprite can shrink to nothing, so only the borders count: 10 and 20
    // pixels at a scale of 1 ask for 30 units.
    if (_type == Type::Sliced && _sprite->HasBorder()) {
        const SpriteBorder& b = _sprite->Border();
        return (horizontal ? b.left + b.right : b.bottom + b.top) * UnitsPerSpritePixel();
    }
    const Rect& r = _sprite->PixelRect();
    return (horizontal ? r.width : r.height) * UnitsPerSpritePixel();
}

Rect Image::FitPreservingAspect(const Rect& rect) const {
    const Rect& pixels = _sprite->PixelRect();
    // Either ratio below would divide by zero for an empty sprite or rectangle.
    if (pixels.width <= 0.0f || pixels.height <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) {
        return rect;
    }
    const float spriteRatio = pixels.width / pixels.height;
    const Vector2 pivot = GetNode().Pivot();
    Rect fitted = rect;
    // The rectangle is wider than the sprite, so height decides. A square sprite in a 200 x 100
    // rectangle becomes 100 wide, and a pivot x of 0.5 moves it right by half of the spare 100.
    if (rect.width / rect.height > spriteRatio) {
        fitted.width = rect.height * spriteRatio;
        fitted.x += (rect.width - fitted.width) * pivot.x;
    } else {
        fitted.height = rect.width / spriteRatio;
        fitted.y += (rect.height - fitted.height) * pivot.y;
    }
    return fitted;
}

void Image::Populate(const Rect& rect, float, std::vector<LocalQuad>& out) {
    if (!_sprite) {
        out.push_back({rect, {0.0f, 0.0f, 1.0f, 1.0f}, nullptr, GetColor()});
        return;
    }
    if (_type == Type::Sliced && _sprite->HasBorder()) {
        PopulateSliced(rect, out);
        return;
    }
    out.push_back({_preserveAspect ? FitPreservingAspect(rect) : rect, _sprite->UvRect(),
                   _sprite->GetTexture().get(), GetColor()});
}

// Nine quads: the corners keep the border size (shrunk proportionally when the borders
// do not fit), the edges stretch one way and the middle both.
void Image::PopulateSliced(const Rect& rect, std::vector<LocalQuad>& out) const {
    const SpriteBorder& border = _sprite->Border();
    const Rect& pixels = _sprite->PixelRect();
    const Texture* texture = _sprite->GetTexture().get();
    const float texW = static_cast<float>(texture->Width());
    const float texH = static_cast<float>(texture->Height());

    const float k = UnitsPerSpritePixel();
    float left = border.left * k;
    float right = border.right * k;
    float bottom = border.bottom * k;
    float top = border.top * k;
    // Borders of 30 and 10 in a width of 20 are scaled by 0.5 to 15 and 5. Without this the
    // corners would overlap and the middle column would get a negative width. The second test
    // avoids dividing by zero when there are no borders.
    if (left + right > rect.width && left + right > 0.0f) {
        const float f = rect.width / (left + right);
        left *= f;
        right *= f;
    }
    if (bottom + top > rect.height && bottom + top > 0.0f) {
        const float f = rect.height / (bottom + top);
        bottom *= f;
        top *= f;
    }

    const float xs[4] = {rect.XMin(), rect.XMin() + left, rect.XMax() - right, rect.XMax()};
    const float ys[4] = {rect.YMin(), rect.YMin() + bottom, rect.YMax() - top, rect.YMax()};
    // Texture coordinates use the unscaled borders, so a shrunk corner still shows its whole part
    // of the sprite, squeezed and not cropped.
    const float us[4] = {pixels.XMin() / texW, (pixels.XMin() + border.left) / texW,
                         (pixels.XMax() - border.right) / texW, pixels.XMax() / texW};
    const float vs[4] = {pixels.YMin() / texH, (pixels.YMin() + border.bottom) / texH,
                         (pixels.YMax() - border.top) / texH, pixels.YMax() / texH};
    const Color color = GetColor();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect quad{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            // A border of zero, or borders that fill the rectangle, leave empty rows or columns.
            if (quad.width <= 0.0f || quad.height <= 0.0f) {
                continue;
            }
            const Rect uv{us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]};
            out.push_back({quad, uv, texture, color});
        }
    }
}

} // namespace Zarvek::Platform
