#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Color.h"

namespace Zarvek::Platform {

// A CPU-side 8-bit RGBA image that the renderer uploads to the GPU. Row 0 is the bottom
// row (y up, as sprite coordinates are). Sampling is always bilinear and clamped at the
// edges. Painters write pixels, then call Apply(); the renderer uploads a texture again
// only when its Version() has moved since the last upload, so a texture painted once is
// uploaded once.
class Texture {
public:
    Texture(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Unique for the process's lifetime; the renderer batches by it.
    std::uint64_t Id() const { return _id; }
    std::uint64_t Version() const { return _version; }

    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    void SetPixel(int x, int y, Color c);
    void Fill(Color32 c);
    // Marks the pixels as changed so the next frame uploads them.
    void Apply() { ++_version; }

    std::span<const Color32> Pixels() const { return _pixels; }
    std::span<Color32> MutablePixels() { return _pixels; }

    static Color32 ToBytes(Color c);

private:
    int _width;
    int _height;
    std::uint64_t _id;
    std::uint64_t _version = 1;
    std::vector<Color32> _pixels;
};

} // namespace Zarvek::Platform
