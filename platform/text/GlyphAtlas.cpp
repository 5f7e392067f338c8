/*
 * Turns a glyph request into a place on a texture page. A lookup by face, size, glyph and weight
 * answers repeats; a miss rasterises the glyph, copies its coverage into a framed scratch image,
 * has the texture atlas allocate and write a region, and stores the resulting entry. The pixels
 * written this way count on a later ApplyChanges call, so callers request their glyphs first and
 * apply once afterwards.
 */
#include "platform/text/GlyphAtlas.h"

#include <functional>
#include <stdexcept>

#include "platform/text/FontFace.h"

namespace Zarvek::Platform {

namespace {

// A transparent frame drawn around each glyph inside its atlas region: the atlas extrudes
// a region's edge into its padding, and a glyph's quad edge must fade to nothing, not
// repeat its outermost coverage.
constexpr int Frame = 1;
// White rather than black, so blending between an edge pixel and the frame changes only the alpha
// and leaves no dark rim.
constexpr Color32 Transparent{255, 255, 255, 0};

} // namespace

std::size_t GlyphAtlas::KeyHash::operator()(const Key& key) const {
    std::size_t hash = std::hash<const void*>{}(key.face);
    auto mix = [&hash](std::size_t value) {
        hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    };
    mix(static_cast<std::size_t>(key.pixelSize));
    mix(key.glyphId);
    mix(key.embolden ? 1 : 0);
    return hash;
}

// The size is tested before the atlas is built; a page that is too small leaves the pointer null,
// which the body turns into the exception.
GlyphAtlas::GlyphAtlas(int pageSize)
    : _ownAtlas(pageSize >= 16 ? std::make_unique<TextureAtlas>(pageSize) : nullptr),
      _atlas(_ownAtlas.get()) {
    if (!_atlas) {
        throw std::invalid_argument("Glyph atlas pages must be at least 16 pixels wide");
    }
}

GlyphAtlas::GlyphAtlas(TextureAtlas& shared) : _atlas(&shared) {}

GlyphAtlas::~GlyphAtlas() = default;

const GlyphAtlas::Entry& GlyphAtlas::Get(FontFace& face, int pixelSize, std::uint32_t glyphId,
                                         bool embolden) {
    const Key key{&face, pixelSize, glyphId, embolden};
    if (const auto found = _entries.find(key); found != _entries.end()) {
        return found->second;
    }
    // A glyph that cannot be rasterised or has no pixels keeps this default entry, with a null
    // page, and is stored too, so it is not rasterised again on the next request.
    Entry entry;
    FontFace::Bitmap bitmap;
    if (face.Rasterize(glyphId, pixelSize, embolden, bitmap) && bitmap.width > 0 && bitmap.height > 0) {
        const int framedWidth = bitmap.width + 2 * Frame;
        const int framedHeight = bitmap.height + 2 * Frame;
        _scratch.assign(static_cast<std::size_t>(framedWidth) * static_cast<std::size_t>(framedHeight),
                        Transparent);
        // Bitmap rows run top down; texture rows bottom up.
        for (int row = 0; row < bitmap.height; ++row) {
            // With a height of 3, row 0 lands on y 3 and row 2 on y 1, leaving rows 0 and 4 of the
            // image as the frame.
            const int y = Frame + bitmap.height - 1 - row;
            for (int column = 0; column < bitmap.width; ++column) {
                const auto alpha =
                    bitmap.coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width) +
                                    static_cast<std::size_t>(column)];
                _scratch[static_cast<std::size_t>(y) * static_cast<std::size_t>(framedWidth) +
                         static_cast<std::size_t>(Frame + column)] = Color32{255, 255, 255, alpha};
            }
        }
        const AtlasRegion region = _atlas->Allocate(framedWidth, framedHeight);
        _atlas->Write(region, _scratch);
        const Texture& page = *region.page;
        const auto pageWidth = static_cast<float>(page.Width());
        const auto pageHeight = static_cast<float>(page.Height());
        entry.page = &page;
        // The frame is left out of the coordinates: a glyph 10 wide in a region at x 20 of a 1024
        // page starts at 21/1024 and spans 10/1024.
        entry.uv = Rect(static_cast<float>(region.texels.x + Frame) / pageWidth,
                        static_cast<float>(region.texels.y + Frame) / pageHeight,
                        static_cast<float>(bitmap.width) / pageWidth,
                        static_cast<float>(bitmap.height) / pageHeight);
        entry.width = bitmap.width;
        entry.height = bitmap.height;
        entry.left = bitmap.left;
        entry.top = bitmap.top;
    }
    // The returned reference survives later insertions, since an unordered_map does not move its
    // elements when it rehashes.
    return _entries.emplace(key, entry).first->second;
}

void GlyphAtlas::ApplyChanges() {
    _atlas->ApplyChanges();
}

} // namespace Zarvek::Platform
