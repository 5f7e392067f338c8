/*
 * Mirrors CPU textures on the GPU and hands out their handles. Acquire is the way in: a new id
 * gets full storage through Upload, a moved version sends only the changed rectangle, and both end
 * in UploadPart, which premultiplies bands into the shared scratch buffer, sends them and updates
 * the counters. Acquire also stamps the entry with the frame number, and EvictUnused deletes by
 * that stamp, so both must be given the same rising counter.
 */
#include "platform/gl/TextureCache.h"

#include <algorithm>

namespace Zarvek::Platform {

namespace {

GLuint NewTexture() {
    GLuint handle = 0;
    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_2D, handle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return handle;
}

// Texels premultiplied and sent per glTexSubImage2D call: 256 KiB of scratch memory.
constexpr std::size_t MaxScratchTexels = 64 * 1024;

// Adding 127 rounds to nearest: channel 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255
// returns the channel unchanged.
std::uint8_t Premultiply(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(channel) * alpha + 127u) / 255u);
}

} // namespace

TextureCache::TextureCache() {
    _white = NewTexture();
    const Color32 white{255, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
}

TextureCache::~TextureCache() {
    for (auto& [id, entry] : _entries) {
        glDeleteTextures(1, &entry.handle);
    }
    glDeleteTextures(1, &_white);
}

GLuint TextureCache::Acquire(const Texture* texture, std::uint64_t frame) {
    if (texture == nullptr) {
        return _white;
    }
    auto [it, inserted] = _entries.try_emplace(texture->Id());
    Entry& entry = it->second;
    if (inserted) {
        entry.handle = NewTexture();
        Upload(*texture, entry);
    } else if (entry.version != texture->Version()) {
        // A texture never changes size, so its storage stays and only what changed goes up.
        UploadPart(*texture, texture->ChangedSince(entry.version), entry);
    }
    // Stamped on every use, uploaded or not, so a texture that never changes is still kept while
    // it is drawn.
    entry.lastFrame = frame;
    return entry.handle;
}

void TextureCache::EvictUnused(std::uint64_t frame) {
    for (auto it = _entries.begin(); it != _entries.end();) {
        // The first test keeps the unsigned subtraction from wrapping during the first 300 frames.
        // At frame 1000 an entry last drawn in 699 goes and one from 700 stays.
        if (frame > EvictAfterFrames && it->second.lastFrame < frame - EvictAfterFrames) {
            glDeleteTextures(1, &it->second.handle);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

int TextureCache::TakeUploadCount() {
    const int uploads = _uploads;
    _uploads = 0;
    return uploads;
}

std::int64_t TextureCache::TakeUploadedTexelCount() {
    const std::int64_t texels = _uploadedTexels;
    _uploadedTexels = 0;
    return texels;
}

void TextureCache::Premultiplied(const Texture& texture, const TexelRect& part) {
    const auto source = texture.Pixels();
    const auto width = static_cast<std::size_t>(texture.Width());
    // Resizing down keeps the vector's capacity, so the memory is reused between bands and
    // textures.
    _scratch.resize(static_cast<std::size_t>(part.Area()));
    Color32* out = _scratch.data();
    for (int y = part.y; y < part.YMax(); ++y) {
        // Source rows are a full texture width apart, while the output is packed to the part's
        // width.
        const Color32* row = source.data() + static_cast<std::size_t>(y) * width;
        for (int x = part.x; x < part.XMax(); ++x) {
            const Color32 c = row[x];
            *out++ = {Premultiply(c.r, c.a), Premultiply(c.g, c.a), Premultiply(c.b, c.a), c.a};
        }
    }
}

void TextureCache::Upload(const Texture& texture, Entry& entry) {
    glBindTexture(GL_TEXTURE_2D, entry.handle);
    // Storage first, then the texels in bands, so the scratch copy stays small even for
    // an atlas page.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    UploadPart(texture, texture.Bounds(), entry);
}

void TextureCache::UploadPart(const Texture& texture, const TexelRect& part, Entry& entry) {
    // Set before the empty check, so a version that moved without changed texels is not looked
    // into again at the next draw.
    entry.version = texture.Version();
    if (part.IsEmpty()) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, entry.handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A part 2048 wide goes up in bands of 32 rows; the max keeps one row, and so progress, for
    // widths above 65536.
    const int bandRows =
        std::max(1, static_cast<int>(MaxScratchTexels / static_cast<std::size_t>(part.width)));
    for (int y = part.y; y < part.YMax(); y += bandRows) {
        const TexelRect band{part.x, y, part.width, std::min(bandRows, part.YMax() - y)};
        Premultiplied(texture, band);
        // Row 0 of a Texture is its bottom row, which is also GL's first row (t = 0).
        glTexSubImage2D(GL_TEXTURE_2D, 0, band.x, band.y, band.width, band.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        _scratch.data());
    }
    // Counts one upload per call, however many bands it took.
    ++_uploads;
    _uploadedTexels += part.Area();
}

} // namespace Zarvek::Platform
