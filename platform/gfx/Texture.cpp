/*
 * Keeps a texture's pixels together with a ring of the areas its latest applies changed. The
 * setters write pixels without moving the version; Apply raises it and records an area, and
 * ChangedSince joins the areas recorded after a version the caller has already seen.
 */
#include "platform/gfx/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace Zarvek::Platform {

namespace {
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    // Relaxed order is enough, since the ids only have to differ and the counter guards no other
    // data.
    return next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

Texture::Texture(int width, int height) : _width(width), _height(height), _id(NextTextureId()) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("Texture size must be positive");
    }
    _pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Nothing is known about versions before the first apply: they count as whole.
    _changes.fill(Bounds());
}

void Texture::Apply() {
    ++_version;
    _changes[_version % RememberedChanges] = Bounds();
}

void Texture::Apply(const TexelRect& changed) {
    const TexelRect part = changed.Intersect(Bounds());
    if (part.IsEmpty()) {
        return;
    }
    ++_version;
    _changes[_version % RememberedChanges] = part;
}

TexelRect Texture::ChangedSince(std::uint64_t version) const {
    if (version >= _version) {
        return {};
    }
    // At version 20, a caller at 4 needs the records of 5 to 20, which fill all 16 slots; a caller
    // at 3 also needs version 4's, which 20 has overwritten.
    if (_version - version > RememberedChanges) {
        return Bounds();
    }
    TexelRect changed;
    for (std::uint64_t v = version + 1; v <= _version; ++v) {
        changed = changed.Union(_changes[v % RememberedChanges]);
    }
    return changed;
}

Color32 Texture::GetPixel(int x, int y) const {
    // Reads outside the image return the nearest edge pixel, while SetPixel drops writes there.
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
                   static_cast<std::size_t>(x)];
}

void Texture::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)] = c;
}

void Texture::SetPixel(int x, int y, Color c) {
    SetPixel(x, y, ToBytes(c));
}

void Texture::Fill(Color32 c) {
    std::fill(_pixels.begin(), _pixels.end(), c);
}

Color32 Texture::ToBytes(Color c) {
    auto channel = [](float v) {
        // Rounds to the nearest byte: 0.5 becomes 127.5 and then 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

} // namespace Zarvek::Platform
