#pragma once

#include <cstddef>

#include "platform/base/Rect.h"
#include "platform/gfx/TexelRect.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

// Where one image sits in the shared texture atlas: its page, its texels there (padding
// not included) and the same rectangle in the page's texture coordinates. The draw walker
// uses it to redirect a sprite's quads onto the page; the glyph atlas to place glyphs.
// The page outlives every region on it.
struct AtlasRegion {
    const Texture* page = nullptr;
    std::size_t pageIndex = 0;
    TexelRect texels;
    // The space reserved on the page, the region and its padding ring.
    TexelRect slot;
    Rect uv;

    // Texture coordinates of the image itself (0..1 across it) as coordinates on the page.
    constexpr Rect PageUv(const Rect& imageUv) const {
        return {uv.x + imageUv.x * uv.width, uv.y + imageUv.y * uv.height, imageUv.width * uv.width,
                imageUv.height * uv.height};
    }
};

} // namespace Zarvek::Platform
