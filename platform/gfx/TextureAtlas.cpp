/*
 * Copies small images onto shared pages and hands out regions that say where they went. Allocate
 * finds a padded slot, Write fills it and widens the page's dirty rectangle, and ApplyChanges
 * turns that rectangle into one partial Apply on the page's texture, so it has to run after the
 * writes and before the pages are uploaded. Place does the allocating and writing for whole
 * textures, keyed by id and version. ReleaseDestroyedTextures returns the slots of dead textures
 * to the free lists, which Allocate searches first.
 */
#include "platform/gfx/TextureAtlas.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Zarvek::Platform {

namespace {

constexpr int WhiteSize = 4;

TexelRect Grow(const TexelRect& rect, int by) {
    return {rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by};
}

} // namespace

TextureAtlas::TextureAtlas(int pageSize) : _pageSize(pageSize) {
    if (pageSize < 16) {
        throw std::invalid_argument("Texture atlas pages must be at least 16 pixels wide");
    }
}

TextureAtlas::~TextureAtlas() = default;

AtlasRegion TextureAtlas::Allocate(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("Atlas regions need a positive size");
    }
    // The ring is part of the slot: a 30 x 10 image takes 34 x 14 texels.
    const int slotWidth = width + 2 * Padding;
    const int slotHeight = height + 2 * Padding;
    // Pass 1: space a released image left behind.
    if (auto reused = ReuseFreeSlot(slotWidth, slotHeight)) {
        return *reused;
    }
    // Pass 2: free space on the pages there are, oldest first, so the first page fills up.
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        if (const auto slot = _pages[i].packer.Insert(slotWidth, slotHeight)) {
            return RegionAt(i, *slot, width, height);
        }
    }
    // Pass 3: a new page; an image larger than a page gets a page of its own size.
    PageState& page = AddPage(std::max(slotWidth, _pageSize), std::max(slotHeight, _pageSize));
    // The new page is at least as large as the slot on both sides, so this insert succeeds and the
    // result can be dereferenced unchecked.
    const auto slot = page.packer.Insert(slotWidth, slotHeight);
    return RegionAt(_pages.size() - 1, *slot, width, height);
}

// Picks the smallest free slot that fits, across all pages. For a 34 x 14 slot (476 texels) a free
// 40 x 20 one (800) qualifies, but 40 x 24 (960) exceeds the limit of 952 and is passed over.
std::optional<AtlasRegion> TextureAtlas::ReuseFreeSlot(int slotWidth, int slotHeight) {
    const long long needed = static_cast<long long>(slotWidth) * slotHeight;
    std::optional<std::pair<std::size_t, std::size_t>> best;
    long long bestArea = 0;
    for (std::size_t p = 0; p < _pages.size(); ++p) {
        const auto& slots = _pages[p].freeSlots;
        for (std::size_t s = 0; s < slots.size(); ++s) {
            const TexelRect& slot = slots[s];
            // A slot more than twice as large would waste most of itself.
            if (slot.width < slotWidth || slot.height < slotHeight || slot.Area() > 2 * needed) {
                continue;
            }
            if (!best || slot.Area() < bestArea) {
                best = {p, s};
                bestArea = slot.Area();
            }
        }
    }
    if (!best) {
        return std::nullopt;
    }
    auto& slots = _pages[best->first].freeSlots;
    const TexelRect slot = slots[best->second];
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(best->second));
    // The region keeps the whole slot even when the image is smaller, so a later Release gives all
    // of it back.
    return RegionAt(best->first, slot, slotWidth - 2 * Padding, slotHeight - 2 * Padding);
}

AtlasRegion TextureAtlas::RegionAt(std::size_t pageIndex, const TexelRect& slot, int width,
                                   int height) const {
    const Texture& page = *_pages[pageIndex].texture;
    const auto pageWidth = static_cast<float>(page.Width());
    const auto pageHeight = static_cast<float>(page.Height());
    AtlasRegion region;
    // Each page's texture is held by a unique_ptr, so this pointer stays good when _pages grows
    // and moves its elements.
    region.page = &page;
    region.pageIndex = pageIndex;
    region.slot = slot;
    region.texels = {slot.x + Padding, slot.y + Padding, width, height};
    region.uv = Rect(static_cast<float>(region.texels.x) / pageWidth,
                     static_cast<float>(region.texels.y) / pageHeight, static_cast<float>(width) / pageWidth,
                     static_cast<float>(height) / pageHeight);
    return region;
}

// The returned reference holds only until the next page is added, because the vector may then
// reallocate.
TextureAtlas::PageState& TextureAtlas::AddPage(int width, int height) {
    auto texture = std::make_unique<Texture>(width, height);
    // A page is drawn as it is; it never goes into an atlas itself.
    texture->SetAtlasAllowed(false);
    _pages.push_back({std::move(texture), SkylinePacker(width, height), {}, {}});
    return _pages.back();
}

void TextureAtlas::Write(const AtlasRegion& region, std::span<const Color32> pixels) {
    const int width = region.texels.width;
    const int height = region.texels.height;
    // Checking the pointer as well as the index rejects a region that came from another atlas.
    if (region.pageIndex >= _pages.size() || region.page != _pages[region.pageIndex].texture.get()) {
        throw std::invalid_argument("Region is not on a page of this atlas");
    }
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) {
        throw std::invalid_argument("Image size does not match its atlas region");
    }
    PageState& page = _pages[region.pageIndex];
    const TexelRect ring = Grow(region.texels, Padding);
    // Without this check the ring could overwrite a neighbour's texels or run past the page's
    // pixels.
    if (!region.slot.Contains(ring) || !page.texture->Bounds().Contains(ring)) {
        throw std::invalid_argument("Atlas region lies outside its slot");
    }
    auto out = page.texture->MutablePixels();
    const auto pageWidth = static_cast<std::size_t>(page.texture->Width());
    const auto rowWidth = static_cast<std::size_t>(width);
    // Rows below and above the image repeat its first and last row; each row's first and
    // last texel repeat sideways.
    for (int row = -Padding; row < height + Padding; ++row) {
        // For a height of 4, rows -2 to 5 read source rows 0, 0, 0, 1, 2, 3, 3, 3.
        const auto sourceRow = static_cast<std::size_t>(std::clamp(row, 0, height - 1));
        const Color32* source = pixels.data() + sourceRow * rowWidth;
        // The row can be negative, but the ring was found to lie on the page, so the sum is at
        // least 0 before the cast.
        Color32* target = out.data() + static_cast<std::size_t>(region.texels.y + row) * pageWidth +
                          static_cast<std::size_t>(ring.x);
        std::fill(target, target + Padding, source[0]);
        std::copy(source, source + rowWidth, target + Padding);
        std::fill(target + Padding + rowWidth, target + 2 * Padding + rowWidth, source[rowWidth - 1]);
    }
    // The ring counts as dirty too, since bilinear sampling at the image's border reads it.
    page.dirty = page.dirty.Union(ring);
}

void TextureAtlas::Release(const AtlasRegion& region) {
    if (region.pageIndex >= _pages.size() || region.page != _pages[region.pageIndex].texture.get()) {
        return;
    }
    if (_white && _white->page == region.page && _white->slot == region.slot) {
        return; // shared by every untextured quad
    }
    auto& slots = _pages[region.pageIndex].freeSlots;
    // Releasing a slot that is already free does nothing; listed twice, it could be given to two
    // images at once.
    if (std::find(slots.begin(), slots.end(), region.slot) == slots.end()) {
        slots.push_back(region.slot);
    }
}

void TextureAtlas::ApplyChanges() {
    for (auto& page : _pages) {
        if (!page.dirty.IsEmpty()) {
            // However many writes a page took, its version moves once per call. The part is their
            // bounding rectangle, so it may include untouched texels between them.
            page.texture->Apply(page.dirty);
            page.dirty = {};
        }
    }
}

bool TextureAtlas::Accepts(const Texture& texture) const {
    // The padded image has to fit an ordinary page: 1024 gives min(512, 1020) = 512, while 256
    // gives 252.
    const int largest = std::min(MaxPlacedSize, _pageSize - 2 * Padding);
    return texture.AtlasAllowed() && texture.Width() <= largest && texture.Height() <= largest;
}

const AtlasRegion* TextureAtlas::Place(const Texture& texture) {
    // A texture turned standalone after it was placed keeps its space until it is destroyed.
    if (!Accepts(texture)) {
        return nullptr;
    }
    // Quads of one texture tend to come in runs (a board of cells, a sliced panel).
    Placement* placement = _lastId == texture.Id() ? _last : nullptr;
    if (!placement) {
        auto found = _placed.find(texture.Id());
        if (found == _placed.end()) {
            Placement fresh;
            fresh.region = Allocate(texture.Width(), texture.Height());
            fresh.lifetime = texture.Lifetime();
            found = _placed.emplace(texture.Id(), std::move(fresh)).first;
        }
        placement = &found->second;
        _lastId = texture.Id();
        // Elements of an unordered_map stay where they are when it rehashes, so this pointer
        // survives later insertions and ends only when its own entry is erased.
        _last = placement;
    }
    // A fresh placement has version 0 and textures start at 1, so the first call always copies the
    // pixels.
    if (placement->version != texture.Version()) {
        Write(placement->region, texture.Pixels());
        placement->version = texture.Version();
    }
    return &placement->region;
}

void TextureAtlas::ReleaseDestroyedTextures() {
    for (auto it = _placed.begin(); it != _placed.end();) {
        if (it->second.lifetime.expired()) {
            // The shortcut is cleared before its entry is erased, or Place would hold a dangling
            // pointer.
            if (_last == &it->second) {
                _last = nullptr;
                _lastId = 0;
            }
            // The slot has to be released before the erase, which destroys the region being
            // passed.
            Release(it->second.region);
            it = _placed.erase(it);
        } else {
            ++it;
        }
    }
}

const AtlasRegion& TextureAtlas::White() {
    if (!_white) {
        std::array<Color32, WhiteSize * WhiteSize> white;
        white.fill(Color32{255, 255, 255, 255});
        const AtlasRegion region = Allocate(WhiteSize, WhiteSize);
        Write(region, white);
        // Stored only once the pixels are written, so if Allocate or Write throws, the next call
        // starts again.
        _white = region;
    }
    return *_white;
}

} // namespace Zarvek::Platform
