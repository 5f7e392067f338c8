#pragma once

#include "platform/gl/GlApi.h"

#include <cstdint>
#include <memory>

#include "platform/base/Color.h"
#include "platform/gfx/DrawList.h"
#include "platform/gl/BloomEffect.h"
#include "platform/gl/BloomSettings.h"
#include "platform/gl/FrameImage.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/QuadBuffer.h"
#include "platform/gl/RenderStats.h"
#include "platform/gl/RenderTarget.h"
#include "platform/gl/TextureCache.h"

namespace Zarvek::Platform {

// Where a finished frame goes.
enum class RenderOutput {
    // The context's default framebuffer, shown by the window's buffer swap.
    Window,
    // An owned RGBA8 framebuffer of the frame's size: for offscreen runs, whose default
    // surface has a fixed size, and for snapshots at any window size.
    Offscreen,
};

// Draws the scene's DrawList with OpenGL 3.3 core (or GLES 3.0: it uses only what both
// have). A frame is: clear a half-float frame to the camera colour; upload the vertices
// once; one draw call per command with its texture (the cache uploads a texture once per
// version) and scissor; bloom; then a composite pass that adds the bloom and writes the
// result to the output. The window host owns one per GL context; tests and the snapshot
// tool drive one directly. Needs its context current for its whole life.
//
// Alpha: vertex colours and textures arrive straight; textures are premultiplied on
// upload, the vertex shader premultiplies the vertex colour, and every quad blends with
// ONE / ONE_MINUS_SRC_ALPHA. The output's alpha is always 1.
class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void SetBloom(const BloomSettings& settings) { _bloomSettings = settings; }
    const BloomSettings& Bloom() const { return _bloomSettings; }
    void SetOutput(RenderOutput output) { _output = output; }
    RenderOutput Output() const { return _output; }

    // Renders one frame of `pixelWidth` x `pixelHeight` window pixels. A zero or negative
    // size (a minimised window) draws nothing.
    void Render(const DrawList& list, Color clearColor, int pixelWidth, int pixelHeight);
    const RenderStats& LastFrameStats() const { return _stats; }
    // The last rendered frame as 8-bit RGBA, row 0 at the bottom. Empty before the first
    // frame. With RenderOutput::Window, call it before the buffer swap.
    FrameImage ReadFrame() const;

private:
    void DrawScene(const DrawList& list, Color clearColor);
    void Composite(GLuint bloomTexture);

    GlProgram _quadProgram;
    GlProgram _compositeProgram;
    QuadBuffer _quads;
    TextureCache _textures;
    // The picture, and beside it the light the bloom takes (what glows, over black).
    RenderTarget _frame{GL_RGBA16F, RenderTarget::Attachments::Two};
    RenderTarget _offscreen{GL_RGBA8};
    BloomEffect _bloom;
    GLuint _emptyVertexArray = 0;
    BloomSettings _bloomSettings;
    RenderOutput _output = RenderOutput::Window;
    RenderStats _stats;
    std::uint64_t _frameNumber = 0;
    int _width = 0;
    int _height = 0;
    bool _hasFrame = false;
};

} // namespace Zarvek::Platform
