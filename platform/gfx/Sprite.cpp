/*
 * Validates and stores a sprite's parts, and turns its pixel rectangle into texture coordinates by
 * dividing by the texture's size.
 */
#include "platform/gfx/Sprite.h"

#include <stdexcept>
#include <utility>

namespace Zarvek::Platform {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect pixelRect, Vector2 pivot, float pixelsPerUnit,
               SpriteBorder border)
    : _texture(std::move(texture)), _rect(pixelRect), _pivot(pivot), _pixelsPerUnit(pixelsPerUnit),
      _border(border) {
    if (!_texture) {
        throw std::invalid_argument("Sprite needs a texture");
    }
    if (_pixelsPerUnit <= 0.0f) {
        throw std::invalid_argument("Sprite pixels per unit must be positive");
    }
}

Rect Sprite::UvRect() const {
    // The result is a corner plus a size: 32 x 16 pixels at (64, 0) in a 128 x 64 texture give
    // (0.5, 0, 0.25, 0.25).
    const auto w = static_cast<float>(_texture->Width());
    const auto h = static_cast<float>(_texture->Height());
    return {_rect.x / w, _rect.y / h, _rect.width / w, _rect.height / h};
}

} // namespace Zarvek::Platform
