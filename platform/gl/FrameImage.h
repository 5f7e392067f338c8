#pragma once

#include <vector>

#include "platform/base/Color.h"

namespace Zarvek::Platform {

// A finished frame read back from the GPU: 8-bit RGBA pixels, row 0 at the bottom (the
// window's lower-left origin, as pointer positions and clip rectangles use). Snapshot
// tools write it to PNG and tests read colours at known points from it.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    // The pixel at window pixel (x, y) from the lower-left; outside the frame gives a
    // transparent black, so probes near an edge never read out of bounds.
    Color32 At(int x, int y) const;
};

} // namespace Zarvek::Platform
