#pragma once

#include <algorithm>

namespace Zarvek::Platform {

// A rectangle of whole texels in a texture: lower-left texel (x, y) and size, rows counted
// from the bottom like a Texture's. The atlas hands out regions as these and textures
// report the part a repaint touched with one, so the renderer can upload just that part.
struct TexelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr int XMax() const { return x + width; }
    constexpr int YMax() const { return y + height; }
    constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }
    constexpr long long Area() const { return IsEmpty() ? 0 : static_cast<long long>(width) * height; }

    // The smallest rectangle holding both; an empty side contributes nothing.
    constexpr TexelRect Union(const TexelRect& other) const {
        if (IsEmpty()) {
            return other;
        }
        if (other.IsEmpty()) {
            return *this;
        }
        const int x0 = std::min(x, other.x);
        const int y0 = std::min(y, other.y);
        return {x0, y0, std::max(XMax(), other.XMax()) - x0, std::max(YMax(), other.YMax()) - y0};
    }

    // The part inside both; empty (all zero) when they do not meet.
    constexpr TexelRect Intersect(const TexelRect& other) const {
        const int x0 = std::max(x, other.x);
        const int y0 = std::max(y, other.y);
        const int x1 = std::min(XMax(), other.XMax());
        const int y1 = std::min(YMax(), other.YMax());
        if (x1 <= x0 || y1 <= y0) {
            return {};
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    constexpr bool Overlaps(const TexelRect& other) const { return !Intersect(other).IsEmpty(); }
    constexpr bool Contains(const TexelRect& other) const {
        return other.x >= x && other.y >= y && other.XMax() <= XMax() && other.YMax() <= YMax();
    }
    constexpr bool operator==(const TexelRect&) const = default;
};

} // namespace Zarvek::Platform
