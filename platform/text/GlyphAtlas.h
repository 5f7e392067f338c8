#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/Rect.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

class FontFace;

// Rasterised glyphs packed into textures of white pixels whose alpha is the coverage, so
// the sprite shader draws text too. Each glyph is rendered once per face, pixel size and
// weight and never moves afterwards; when a page is full a new page is added. The
// TextEngine fills it while laying out; the renderer draws from its pages.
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

    explicit GlyphAtlas(int pageSize = DefaultPageSize);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph, rendered and packed on first use.
    const Entry& Get(FontFace& face, int pixelSize, std::uint32_t glyphId, bool embolden);
    // Marks the pages that received glyphs since the last call for upload.
    void ApplyChanges();

    std::size_t PageCount() const { return _pages.size(); }
    const Texture& Page(std::size_t index) const { return *_pages[index].texture; }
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
    // A row of glyphs of about the same height, filled left to right.
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    struct PageState {
        std::unique_ptr<Texture> texture;
        std::vector<Shelf> shelves;
        int nextShelfY = 0;
        bool dirty = false;
    };
    struct Slot {
        std::size_t page;
        int x;
        int y;
    };

    Slot Allocate(int width, int height);
    bool TryAllocate(PageState& page, int width, int height, int& x, int& y);
    PageState& AddPage(int width, int height);

    int _pageSize;
    std::vector<PageState> _pages;
    std::unordered_map<Key, Entry, KeyHash> _entries;
};

} // namespace Zarvek::Platform
