#include "platform/gl/TextureCache.h"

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
    }
    if (inserted || entry.version != texture->Version()) {
        Upload(*texture, entry);
    }
    entry.lastFrame = frame;
    return entry.handle;
}

void TextureCache::EvictUnused(std::uint64_t frame) {
    for (auto it = _entries.begin(); it != _entries.end();) {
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

void TextureCache::Upload(const Texture& texture, Entry& entry) {
    const auto source = texture.Pixels();
    _scratch.resize(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const Color32 c = source[i];
        _scratch[i] = {Premultiply(c.r, c.a), Premultiply(c.g, c.a), Premultiply(c.b, c.a), c.a};
    }
    glBindTexture(GL_TEXTURE_2D, entry.handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 of a Texture is its bottom row, which is also GL's first row (t = 0).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _scratch.data());
    entry.version = texture.Version();
    ++_uploads;
}

} // namespace Zarvek::Platform
