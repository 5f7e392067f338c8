#pragma once

#include <optional>
#include <vector>

#include "platform/gfx/TexelRect.h"

namespace Zarvek::Platform {

// Packs rectangles into a fixed area, bottom up: it remembers only the skyline (the top
// edge of everything placed so far, as runs of equal height) and puts each new rectangle
// where its top ends lowest, leftmost on a tie. Good for a mix of sizes arriving in any
// order; nothing placed ever moves. Each texture atlas page packs with one.
class SkylinePacker {
public:
    SkylinePacker(int width, int height);

    // A place for a width x height rectangle, or nothing when it does not fit any more.
    std::optional<TexelRect> Insert(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }

private:
    // One run of the skyline: from x, width wide, everything below y is taken.
    struct Segment {
        int x;
        int y;
        int width;
    };

    // The height a rectangle `width` wide would sit at if its left edge were at segment
    // `index`'s; nothing when it would stick out of the area.
    std::optional<int> RestingHeight(std::size_t index, int width, int height) const;
    void Raise(std::size_t index, const TexelRect& placed);

    int _width;
    int _height;
    std::vector<Segment> _skyline;
};

} // namespace Zarvek::Platform
