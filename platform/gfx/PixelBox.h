#pragma once

#include <algorithm>
#include <cmath>

#include "platform/gfx/DrawList.h"

namespace Zarvek::Platform {

// A rectangle of whole pixels, [x0, x1) x [y0, y1), lower-left origin: the part of a frame
// that changed, and how that part spreads through the levels of a smaller picture derived
// from it. The draw list snapshot produces it; the renderer scissors its passes with it.
struct PixelBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    constexpr bool Empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr int Width() const { return x1 - x0; }
    constexpr int Height() const { return y1 - y0; }
    constexpr ClipRect ToClip() const { return {x0, y0, Width(), Height()}; }
    static constexpr PixelBox FromClip(const ClipRect& clip) {
        return {clip.x, clip.y, clip.x + clip.width, clip.y + clip.height};
    }
    // The whole of a picture of `width` x `height`.
    static constexpr PixelBox Whole(int width, int height) { return {0, 0, width, height}; }

    constexpr PixelBox Expanded(int by) const {
        return Empty() ? *this : PixelBox{x0 - by, y0 - by, x1 + by, y1 + by};
    }
    constexpr PixelBox Intersect(const PixelBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    constexpr PixelBox Union(const PixelBox& o) const {
        if (Empty()) {
            return o;
        }
        if (o.Empty()) {
            return *this;
        }
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    // The same area in a picture of another size (whole pixels, rounded outwards), from one
    // of `fromWidth` x `fromHeight` to one of `toWidth` x `toHeight`.
    PixelBox Mapped(int fromWidth, int fromHeight, int toWidth, int toHeight) const {
        if (Empty() || fromWidth <= 0 || fromHeight <= 0) {
            return {};
        }
        const double sx = static_cast<double>(toWidth) / fromWidth;
        const double sy = static_cast<double>(toHeight) / fromHeight;
        return {static_cast<int>(std::floor(x0 * sx)), static_cast<int>(std::floor(y0 * sy)),
                static_cast<int>(std::ceil(x1 * sx)), static_cast<int>(std::ceil(y1 * sy))};
    }

    constexpr bool operator==(const PixelBox&) const = default;
};

} // namespace Zarvek::Platform
