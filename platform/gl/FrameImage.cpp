/*
 * Looks a pixel up in a row-major array: (2, 1) in a frame 4 wide is index 6.
 */
#include "platform/gl/FrameImage.h"

#include <cstddef>

namespace Zarvek::Platform {

Color32 FrameImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {};
    }
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

} // namespace Zarvek::Platform
