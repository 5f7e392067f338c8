#pragma once

#include "platform/gl/GlApi.h"

#include <cstdint>
#include <memory>

#include "platform/base/Color.h"
#include "platform/gfx/DrawList.h"
#include "platform/gfx/DrawListSnapshot.h"
#include "platform/gfx/PixelBox.h"
#include "platform/gl/BloomEffect.h"
#include "platform/gl/BloomSettings.h"
#include "platform/gl/FrameImage.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/QuadBuffer.h"
#include "platform/gl/RenderStats.h"
#include "platform/gl/RenderTarget.h"
#include "platform/gl/TextureCache.h"

namespace Zarvek::Platform {

// How much of a frame is drawn again.
enum class RedrawMode {
    // Every pixel, every frame: what benchmarks of a frame's cost and one-off renders want.
    Everything,
    // Only where the list draws something else than the last one did (plus the glow that
    // reaches out from there); the rest of the kept frame stays. For a window host, whose
    // screens mostly stand still while a small part moves.
    Changes,
};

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
//
// Redrawing changes only: the frame, the bloom levels and the finished picture are kept
// between frames. A new list is compared with the last one (DrawListSnapshot); the scene
// is drawn again only inside the changed area, each bloom level only where its light can
// have moved, and the composite inside the changed area widened by the reach of the glow
// a player can see; a window then gets the whole kept picture, since what its back buffer
// holds after a swap is not defined. A glow's faint far end (a few steps of 8-bit colour
// at most) is left as it was.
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
    void SetRedraw(RedrawMode mode) { _redraw = mode; }
    RedrawMode Redraw() const { return _redraw; }
    // The next frame is drawn whole, whatever it shares with the last one.
    void InvalidateFrame() { _drawn.Reset(); }

    // Renders one frame of `pixelWidth` x `pixelHeight` window pixels. A zero or negative
    // size (a minimised window) draws nothing.
    void Render(const DrawList& list, Color clearColor, int pixelWidth, int pixelHeight);
    const RenderStats& LastFrameStats() const { return _stats; }
    // What the last frame drew again, in window pixels: the whole frame when it redrew
    // everything, empty when nothing had changed.
    const PixelBox& LastRedrawnArea() const { return _redrawn; }
    // The last rendered frame as 8-bit RGBA, row 0 at the bottom. Empty before the first
    // frame. With RenderOutput::Window, call it before the buffer swap.
    FrameImage ReadFrame() const;

private:
    // The part of the frame this list must draw again.
    PixelBox AreaToRedraw(const DrawList& list, Color clearColor, bool resized);
    void DrawScene(const DrawList& list, Color clearColor, const PixelBox& area);
    void Composite(GLuint bloomTexture, const PixelBox& area);
    void PresentKept();
    bool KeepsPicture() const { return _output == RenderOutput::Offscreen || _redraw == RedrawMode::Changes; }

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
    RedrawMode _redraw = RedrawMode::Everything;
    // What the kept frame shows, to find what the next list changes.
    DrawListSnapshot _drawn;
    Color _drawnClearColor;
    BloomSettings _drawnBloom;
    RenderOutput _drawnOutput = RenderOutput::Window;
    PixelBox _redrawn;
    RenderStats _stats;
    std::uint64_t _frameNumber = 0;
    int _width = 0;
    int _height = 0;
    bool _hasFrame = false;
};

} // namespace Zarvek::Platform
