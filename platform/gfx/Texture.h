#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/Color.h"
#include "platform/gfx/TexelRect.h"

namespace Zarvek::Platform {

// A CPU-side 8-bit RGBA image that the renderer uploads to the GPU. Row 0 is the bottom
// row (y up, as sprite coordinates are). Sampling is always bilinear and clamped at the
// edges. Painters write pixels, then call Apply(); the renderer uploads a texture again
// only when its Version() has moved since the last upload, so a texture painted once is
// uploaded once. A painter that touched only part of it says so with Apply(changed), and
// the renderer then re-uploads just that part. Small textures are drawn from the shared
// texture atlas unless SetAtlasAllowed(false) keeps them standalone.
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
    void Apply();
    // Marks only `changed` (clipped to the texture) as repainted; an empty part changes
    // nothing and keeps the version.
    void Apply(const TexelRect& changed);
    // The part repainted by the applies after `version`: empty when nothing was, the whole
    // texture when that is not known (too many applies ago, or a whole-texture Apply).
    TexelRect ChangedSince(std::uint64_t version) const;
    TexelRect Bounds() const { return {0, 0, _width, _height}; }

    // Whether the shared texture atlas may copy this texture onto one of its pages; on by
    // default. Off for textures that change all the time or are pages themselves.
    bool AtlasAllowed() const { return _atlasAllowed; }
    void SetAtlasAllowed(bool allowed) { _atlasAllowed = allowed; }
    // Expires when the texture is destroyed, so holders of a plain pointer (the atlas)
    // can tell that it is gone and give its space back.
    std::weak_ptr<const void> Lifetime() const { return _lifetime; }

    std::span<const Color32> Pixels() const { return _pixels; }
    std::span<Color32> MutablePixels() { return _pixels; }

    static Color32 ToBytes(Color c);

private:
    // Applies remembered for partial uploads: the part changed by the apply that made
    // version v sits at v % RememberedChanges.
    static constexpr std::size_t RememberedChanges = 16;

    int _width;
    int _height;
    std::uint64_t _id;
    std::uint64_t _version = 1;
    std::vector<Color32> _pixels;
    std::array<TexelRect, RememberedChanges> _changes;
    bool _atlasAllowed = true;
    std::shared_ptr<const bool> _lifetime = std::make_shared<const bool>(true);
};

} // namespace Zarvek::Platform
