#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/base/Color.h"
#include "platform/gfx/AtlasRegion.h"
#include "platform/gfx/SkylinePacker.h"
#include "platform/gfx/TexelRect.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

// Large RGBA pages that many small images share, so a screen of panels, icons and labels
// draws from one texture and its quads batch into a few draw calls. The application owns
// one and hands it to the draw walker (which copies small sprite textures in the first
// time they are drawn) and to the text engine (whose glyphs are packed onto the same
// pages). A region never moves once placed; a full page gets a successor.
//
// Each region keeps a ring of Padding texels around it filled with copies of its edge
// texels, so bilinear sampling up to its border gives what sampling the image alone with
// clamped edges gives, and nothing of a neighbour bleeds in.
//
// Sections: regions (allocate, write, release, apply); textures drawn from the atlas;
// the white region that untextured quads use; pages.
class TextureAtlas {
public:
    // Every screen of a game session, in both orientations, packs into less than half of
    // one page this size; a larger page would only cost memory (4 MiB here, as much again
    // on the GPU).
    static constexpr int DefaultPageSize = 1024;
    static constexpr int Padding = 2;
    // Textures larger than this on either side stay standalone: they would crowd out the
    // small images that batching is for.
    static constexpr int MaxPlacedSize = 512;

    explicit TextureAtlas(int pageSize = DefaultPageSize);
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Section: regions.
    // Room for a width x height image with its padding. An image larger than a page gets
    // a page of its own size.
    AtlasRegion Allocate(int width, int height);
    // Copies an image of the region's size (row 0 at the bottom) in and extrudes its edge
    // texels into the padding ring. The page uploads at the next ApplyChanges.
    void Write(const AtlasRegion& region, std::span<const Color32> pixels);
    // Gives a region's space back for a later image of about the same size. The caller
    // stops drawing it; whoever gets the space writes its own pixels first.
    void Release(const AtlasRegion& region);
    // Marks the part of each page written since the last call for upload.
    void ApplyChanges();

    // Section: textures drawn from the atlas.
    // The region showing `texture`: copied in the first time, and again whenever its
    // version has moved. Null when it stays standalone (too large, not allowed).
    const AtlasRegion* Place(const Texture& texture);
    bool Accepts(const Texture& texture) const;
    // Forgets the textures destroyed since the last call and gives their space back.
    void ReleaseDestroyedTextures();
    std::size_t PlacedTextureCount() const { return _placed.size(); }

    // Section: untextured quads.
    // A small all-white region; a quad whose corners all sample its centre draws its
    // vertex colour exactly, as an untextured quad does, but on an atlas page.
    const AtlasRegion& White();

    // Section: pages.
    int PageSize() const { return _pageSize; }
    std::size_t PageCount() const { return _pages.size(); }
    const Texture& Page(std::size_t index) const { return *_pages.at(index).texture; }

private:
    struct PageState {
        std::unique_ptr<Texture> texture;
        SkylinePacker packer;
        // Slots given back, reused whole by a later image that fits.
        std::vector<TexelRect> freeSlots;
        // Written since the last ApplyChanges.
        TexelRect dirty;
    };
    // One texture drawn from the atlas, by Texture::Id, which no later texture reuses.
    struct Placement {
        AtlasRegion region;
        std::uint64_t version = 0;
        std::weak_ptr<const void> lifetime;
    };

    std::optional<AtlasRegion> ReuseFreeSlot(int slotWidth, int slotHeight);
    AtlasRegion RegionAt(std::size_t pageIndex, const TexelRect& slot, int width, int height) const;
    PageState& AddPage(int width, int height);

    int _pageSize;
    std::vector<PageState> _pages;
    std::unordered_map<std::uint64_t, Placement> _placed;
    // The placement found last (texture ids start at 1, so 0 means none).
    std::uint64_t _lastId = 0;
    Placement* _last = nullptr;
    std::optional<AtlasRegion> _white;
};

} // namespace Zarvek::Platform
