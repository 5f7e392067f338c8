#pragma once

#include <string>

#include "platform/gl/FrameImage.h"

namespace Zarvek::Platform {

// Writes read-back frames to PNG files for snapshot review and smoke tests.
class PngWriter {
public:
    // Writes the image top row first, as PNG viewers expect. Returns false (and leaves no
    // partial promise about the file) when the image is empty or the file cannot be written.
    static bool Write(const FrameImage& image, const std::string& path);
};

} // namespace Zarvek::Platform
