#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Rect.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/TextureAtlas.h"

namespace Zarvek::Platform {

class FontFace;

// Rasterised glyphs as white pixels whose alpha is the coverage, so the sprite shader
// draws text too. Each glyph is rendered once per face, pixel size and weight into a slot
// of a texture atlas and never moves afterwards. Given the application's shared atlas,
// glyphs sit on the same pages as the sprites, so labels and panels batch together; on
// its own it keeps a private atlas. The TextEngine fills it while laying out; the
// renderer draws from the atlas pages.
class GlyphAtlas {
public:
    // Where one glyph is: its page and texture coordinates, and its bitmap's size and offset
    // in pixels from the pen position on the baseline. Empty glyphs (spaces) have no page.
    struct Entry {
        const Texture* page = nullptr;
        Rect uv;
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
    };

    static constexpr int DefaultPageSize = 1024;

    // With a private atlas of pages this large.
    explicit GlyphAtlas(int pageSize = DefaultPageSize);
    // With slots from `shared`, which outlives it.
    explicit GlyphAtlas(TextureAtlas& shared);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph, rendered and packed on first use.
    const Entry& Get(FontFace& face, int pixelSize, std::uint32_t glyphId, bool embolden);
    // Marks the pages that received glyphs since the last call for upload.
    void ApplyChanges();

    // Pages of the atlas it packs into (with a shared atlas, sprites' pages too).
    std::size_t PageCount() const { return _atlas->PageCount(); }
    const Texture& Page(std::size_t index) const { return _atlas->Page(index); }
    std::size_t GlyphCount() const { return _entries.size(); }

private:
    struct Key {
        const FontFace* face;
        int pixelSize;
        std::uint32_t glyphId;
        bool embolden;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    std::unique_ptr<TextureAtlas> _ownAtlas;
    TextureAtlas* _atlas;
    std::unordered_map<Key, Entry, KeyHash> _entries;
    // One glyph's pixels with their transparent frame, reused from glyph to glyph.
    std::vector<Color32> _scratch;
};

} // namespace Zarvek::Platform
