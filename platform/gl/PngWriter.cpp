#include "platform/gl/PngWriter.h"

#include <png.h>

#include <cstring>

namespace Zarvek::Platform {

bool PngWriter::Write(const FrameImage& image, const std::string& path) {
    if (image.IsEmpty() || image.pixels.size() != static_cast<std::size_t>(image.width) *
                                                      static_cast<std::size_t>(image.height)) {
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A negative stride tells libpng the buffer is stored bottom row first, which is how
    // the frame comes back from the GPU; the file still starts with the top row.
    const auto stride = -static_cast<png_int_32>(image.width * 4);
    const int ok = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), stride, nullptr);
    png_image_free(&png);
    return ok != 0;
}

} // namespace Zarvek::Platform
