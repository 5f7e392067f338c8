#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/base/Color.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

// The GPU copies of the scene's textures, keyed by Texture::Id(). A texture is uploaded
// the first time it is drawn and again only when its Version() has moved. Draw lists hold
// plain pointers, so the cache cannot see a texture die: an entry that no frame has drawn
// for EvictAfterFrames frames is deleted, and drawn again it is simply uploaded anew.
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

private:
    struct Entry {
        GLuint handle = 0;
        std::uint64_t version = 0;
        std::uint64_t lastFrame = 0;
    };

    void Upload(const Texture& texture, Entry& entry);

    std::unordered_map<std::uint64_t, Entry> _entries;
    std::vector<Color32> _scratch;
    GLuint _white = 0;
    int _uploads = 0;
};

} // namespace Zarvek::Platform
