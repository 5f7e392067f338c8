#pragma once

#include "platform/gl/GlApi.h"

namespace Zarvek::Platform {

// An owned framebuffer with one colour texture (bilinear, clamped) that later passes
// sample from, and optionally a second RGBA8 one that the same draws write beside it. The
// renderer keeps its half-float frame (with the light the bloom may take beside it) and
// its RGBA8 offscreen output in these; the bloom chain keeps one per level. Resize()
// reallocates only when the size moves.
class RenderTarget {
public:
    enum class Attachments { One, Two };

    // `internalFormat` is GL_RGBA16F or GL_RGBA8. A half-float target the driver cannot
    // render to becomes RGBA8.
    explicit RenderTarget(GLenum internalFormat, Attachments attachments = Attachments::One);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Throws std::runtime_error when the driver cannot render to it at this size at all.
    void Resize(int width, int height);
    void Bind() const;

    GLuint Framebuffer() const { return _framebuffer; }
    GLuint ColorTexture() const { return _texture; }
    // The second attachment's texture; 0 for a target made with one.
    GLuint SecondTexture() const { return _second; }
    int Width() const { return _width; }
    int Height() const { return _height; }

    GLenum Format() const { return _internalFormat; }

private:
    bool Allocate(int width, int height);

    GLenum _internalFormat;
    GLuint _framebuffer = 0;
    GLuint _texture = 0;
    GLuint _second = 0;
    int _width = 0;
    int _height = 0;
};

} // namespace Zarvek::Platform
