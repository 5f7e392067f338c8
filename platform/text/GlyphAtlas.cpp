#include "platform/text/GlyphAtlas.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "platform/text/FontFace.h"

namespace Zarvek::Platform {

namespace {

// Transparent pixels kept around each glyph so bilinear sampling never picks up a
// neighbour.
constexpr int Padding = 1;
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

GlyphAtlas::GlyphAtlas(int pageSize) : _pageSize(pageSize) {
    if (pageSize < 16) {
        throw std::invalid_argument("Glyph atlas pages must be at least 16 pixels wide");
    }
}

GlyphAtlas::~GlyphAtlas() = default;

const GlyphAtlas::Entry& GlyphAtlas::Get(FontFace& face, int pixelSize, std::uint32_t glyphId,
                                         bool embolden) {
    const Key key{&face, pixelSize, glyphId, embolden};
    if (const auto found = _entries.find(key); found != _entries.end()) {
        return found->second;
    }
    Entry entry;
    FontFace::Bitmap bitmap;
    if (face.Rasterize(glyphId, pixelSize, embolden, bitmap) && bitmap.width > 0 && bitmap.height > 0) {
        const Slot slot = Allocate(bitmap.width + 2 * Padding, bitmap.height + 2 * Padding);
        PageState& page = _pages[slot.page];
        Texture& texture = *page.texture;
        const int x0 = slot.x + Padding;
        const int y0 = slot.y + Padding;
        // Bitmap rows run top down; texture rows bottom up.
        for (int row = 0; row < bitmap.height; ++row) {
            const int y = y0 + bitmap.height - 1 - row;
            for (int column = 0; column < bitmap.width; ++column) {
                const auto alpha =
                    bitmap.coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width) +
                                    static_cast<std::size_t>(column)];
                texture.SetPixel(x0 + column, y, Color32{255, 255, 255, alpha});
            }
        }
        page.dirty = true;
        const auto pageWidth = static_cast<float>(texture.Width());
        const auto pageHeight = static_cast<float>(texture.Height());
        entry.page = &texture;
        entry.uv = Rect(static_cast<float>(x0) / pageWidth, static_cast<float>(y0) / pageHeight,
                        static_cast<float>(bitmap.width) / pageWidth,
                        static_cast<float>(bitmap.height) / pageHeight);
        entry.width = bitmap.width;
        entry.height = bitmap.height;
        entry.left = bitmap.left;
        entry.top = bitmap.top;
    }
    return _entries.emplace(key, entry).first->second;
}

void GlyphAtlas::ApplyChanges() {
    for (auto& page : _pages) {
        if (page.dirty) {
            page.texture->Apply();
            page.dirty = false;
        }
    }
}

GlyphAtlas::Slot GlyphAtlas::Allocate(int width, int height) {
    int x = 0;
    int y = 0;
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        if (TryAllocate(_pages[i], width, height, x, y)) {
            return {i, x, y};
        }
    }
    // A glyph larger than a page gets a page of its own size.
    AddPage(std::max(width, _pageSize), std::max(height, _pageSize));
    TryAllocate(_pages.back(), width, height, x, y);
    return {_pages.size() - 1, x, y};
}

bool GlyphAtlas::TryAllocate(PageState& page, int width, int height, int& x, int& y) {
    const int pageWidth = page.texture->Width();
    const int pageHeight = page.texture->Height();
    // The lowest shelf that is tall enough without wasting more than a third of its height.
    for (auto& shelf : page.shelves) {
        if (height <= shelf.height && height * 3 >= shelf.height * 2 && shelf.x + width <= pageWidth) {
            x = shelf.x;
            y = shelf.y;
            shelf.x += width;
            return true;
        }
    }
    if (page.nextShelfY + height > pageHeight || width > pageWidth) {
        return false;
    }
    page.shelves.push_back({page.nextShelfY, height, width});
    x = 0;
    y = page.nextShelfY;
    page.nextShelfY += height;
    return true;
}

GlyphAtlas::PageState& GlyphAtlas::AddPage(int width, int height) {
    PageState page;
    page.texture = std::make_unique<Texture>(width, height);
    page.texture->Fill(Transparent);
    page.dirty = true;
    _pages.push_back(std::move(page));
    return _pages.back();
}

} // namespace Zarvek::Platform
