#pragma once

#include "platform/gl/GlApi.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/base/Color.h"
#include "platform/gfx/TexelRect.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

// The GPU copies of the scene's textures, keyed by Texture::Id(). A texture is uploaded
// the first time it is drawn and again only when its Version() has moved. Draw lists hold
// plain pointers, so the cache cannot see a texture die: an entry that no frame has drawn
// for EvictAfterFrames frames is deleted, and drawn again it is simply uploaded anew.
// When a texture says which part its last applies touched (an atlas page that gained a
// few glyphs), only that part is uploaded again.
//
// Alpha convention: pixels are premultiplied by their alpha on upload. Bilinear filtering
// of premultiplied texels does not bleed the colour of transparent texels into edges, and
// the renderer blends everything with ONE / ONE_MINUS_SRC_ALPHA.
class TextureCache {
public:
    static constexpr std::uint64_t EvictAfterFrames = 300;

    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL texture for `texture` in frame `frame`, uploaded first if needed; nullptr
    // gives the 1x1 white texture used by untextured quads.
    GLuint Acquire(const Texture* texture, std::uint64_t frame);
    // Deletes the entries not drawn since `frame - EvictAfterFrames`.
    void EvictUnused(std::uint64_t frame);

    std::size_t Size() const { return _entries.size(); }
    // Uploads since the last call; the renderer reports it per frame.
    int TakeUploadCount();
    // Texels sent to the GPU since the last call.
    std::int64_t TakeUploadedTexelCount();

private:
    struct Entry {
        GLuint handle = 0;
        std::uint64_t version = 0;
        std::uint64_t lastFrame = 0;
    };

    // Allocates the GPU storage anew and sends every texel.
    void Upload(const Texture& texture, Entry& entry);
    void UploadPart(const Texture& texture, const TexelRect& part, Entry& entry);
    // Premultiplied copies of `part`'s texels, row by row, into the scratch buffer.
    void Premultiplied(const Texture& texture, const TexelRect& part);

    std::unordered_map<std::uint64_t, Entry> _entries;
    std::vector<Color32> _scratch;
    GLuint _white = 0;
    int _uploads = 0;
    std::int64_t _uploadedTexels = 0;
};

} // namespace Zarvek::Platform
