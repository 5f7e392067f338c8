/*
 * Creates a framebuffer with its textures and gives them storage on demand. The constructor only
 * makes names and sampling state; Resize must run before the first Bind, since it allocates
 * through Allocate, retries once in RGBA8 if half floats fail, and throws if nothing works. The
 * stored size changes only after a completeness check, which is how Resize tells success from
 * failure.
 */
#include "platform/gl/RenderTarget.h"

#include <stdexcept>
#include <string>

namespace Zarvek::Platform {

namespace {

GLuint MakeTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

} // namespace

RenderTarget::RenderTarget(GLenum internalFormat, Attachments attachments) : _internalFormat(internalFormat) {
    glGenFramebuffers(1, &_framebuffer);
    _texture = MakeTexture();
    if (attachments == Attachments::Two) {
        _second = MakeTexture();
    }
}

RenderTarget::~RenderTarget() {
    glDeleteFramebuffers(1, &_framebuffer);
    glDeleteTextures(1, &_texture);
    if (_second != 0) {
        glDeleteTextures(1, &_second);
    }
}

void RenderTarget::Resize(int width, int height) {
    if (width == _width && height == _height) {
        return;
    }
    if (!Allocate(width, height) && _internalFormat == GL_RGBA16F) {
        // GLES 3.0 renders to half floats only with EXT_color_buffer_float; without it the
        // frame falls back to 8 bits a channel, which loses nothing the UI draws (its
        // colours never exceed 1) and keeps the bloom chain working.
        _internalFormat = GL_RGBA8;
        // The format stays RGBA8 from here on, so later resizes do not try half floats again.
        if (Allocate(width, height)) {
            return;
        }
    }
    if (_width != width || _height != height) {
        throw std::runtime_error("Render target " + std::to_string(width) + "x" + std::to_string(height) +
                                 " cannot be rendered to");
    }
}

// Leaves this framebuffer and its last texture bound, whatever the result.
bool RenderTarget::Allocate(int width, int height) {
    // GLES accepts only certain format and type pairs, even with no data: RGBA16F rejects
    // GL_UNSIGNED_BYTE.
    const bool halfFloat = _internalFormat == GL_RGBA16F;
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(_internalFormat), width, height, 0, GL_RGBA,
                 halfFloat ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
    if (_second != 0) {
        glBindTexture(GL_TEXTURE_2D, _second);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, _second, 0);
        // Draw buffers are framebuffer state and default to attachment 0 alone; without this call
        // the second output would be dropped.
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, buffers);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return false;
    }
    _width = width;
    _height = height;
    return true;
}

void RenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    // The viewport is not part of the framebuffer, so it has to be set again with the bind.
    glViewport(0, 0, _width, _height);
}

} // namespace Zarvek::Platform
