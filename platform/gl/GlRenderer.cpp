#include "platform/gl/GlRenderer.h"

#include <algorithm>
#include <string>

#include "platform/gl/PostShaders.h"

namespace Zarvek::Platform {

namespace {

constexpr std::uint64_t EvictionInterval = 60;
// How far out from a change the composite draws the glow again, in texels of the bloom's
// result (a quarter of the frame's pixels). Further out the light of a change the size of
// a small preview has faded to a few steps of 8-bit colour at most.
constexpr int VisibleGlowReach = 12;

// Window pixels (lower-left origin) map straight onto clip space; the vertex colour is
// premultiplied here so it meets the premultiplied texels on equal terms.
constexpr std::string_view QuadVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGlow;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
out float vGlow;
void main() {
    vUv = aUv;
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
    vGlow = aGlow;
    gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Beside the picture, each quad writes the light the bloom may take from it: its own colour
// where it glows, black where it does not. Both blend the same way, so a surface that does
// not glow still covers the light of what lies beneath it.
constexpr std::string_view QuadFragment = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
in float vGlow;
layout(location = 0) out vec4 oColor;
layout(location = 1) out vec4 oLight;
void main() {
    oColor = texture(uTexture, vUv) * vColor;
    oLight = vec4(oColor.rgb * vGlow, oColor.a);
}
)";

// The bloom light is a quarter of the frame's size; the tent smooths its texels out on the
// way up. It is added to the frame in linear light and the sum encoded for display again.
const std::string CompositeFragment =
    std::string(PostShaders::SrgbTransfer) + std::string(PostShaders::Tent9) + R"(
uniform sampler2D uFrame;
uniform sampler2D uBloom;
uniform vec2 uBloomTexel;
uniform float uIntensity;
in vec2 vUv;
out vec4 oColor;
void main() {
    vec3 c = clamp(texture(uFrame, vUv).rgb, 0.0, 1.0);
    if (uIntensity > 0.0) {
        c = LinearToSrgb(SrgbToLinear(c) + Tent9(uBloom, vUv, uBloomTexel) * uIntensity);
    }
    oColor = vec4(c, 1.0);
}
)";

} // namespace

GlRenderer::GlRenderer()
    : _quadProgram(QuadVertex, QuadFragment),
      _compositeProgram(PostShaders::FullscreenVertex, CompositeFragment) {
    glGenVertexArrays(1, &_emptyVertexArray);
    _quadProgram.Use();
    glUniform1i(_quadProgram.Uniform("uTexture"), 0);
    _compositeProgram.Use();
    glUniform1i(_compositeProgram.Uniform("uFrame"), 0);
    glUniform1i(_compositeProgram.Uniform("uBloom"), 1);
}

GlRenderer::~GlRenderer() {
    glDeleteVertexArrays(1, &_emptyVertexArray);
}

void GlRenderer::Render(const DrawList& list, Color clearColor, int pixelWidth, int pixelHeight) {
    _stats = {};
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        return;
    }
    ++_frameNumber;
    const bool resized = _frame.Width() != pixelWidth || _frame.Height() != pixelHeight;
    _width = pixelWidth;
    _height = pixelHeight;
    _frame.Resize(pixelWidth, pixelHeight);
    if (KeepsPicture()) {
        _offscreen.Resize(pixelWidth, pixelHeight);
    }
    const PixelBox area = AreaToRedraw(list, clearColor, resized);
    _redrawn = area;

    if (!area.Empty()) {
        DrawScene(list, clearColor, area);

        GLuint bloomTexture = 0;
        PixelBox composite = area;
        // Core profiles refuse draws without a vertex array; the full-screen passes use an
        // empty one.
        glBindVertexArray(_emptyVertexArray);
        if (_bloomSettings.enabled && _bloomSettings.intensity > 0.0f) {
            // The glow around the change, as far out as it shows; the bloom's result is a
            // quarter of the frame's size.
            const PixelBox whole = PixelBox::Whole(_width, _height);
            const int resultWidth = std::max(1, _width / 4);
            const int resultHeight = std::max(1, _height / 4);
            const PixelBox seen = area == whole ? whole
                                                : area.Mapped(_width, _height, resultWidth, resultHeight)
                                                      .Expanded(VisibleGlowReach)
                                                      .Mapped(resultWidth, resultHeight, _width, _height)
                                                      .Intersect(whole);
            bloomTexture = _bloom.Apply(_frame.SecondTexture(), _frame.Width(), _frame.Height(),
                                        _bloomSettings, area, seen);
            _stats.postPasses += _bloom.PassCount();
            // The composite's tent reads the result one texel around (bilinear: two).
            const PixelBox glow = _bloom.ChangedResult().Expanded(2).Mapped(
                _bloom.ResultWidth(), _bloom.ResultHeight(), _width, _height);
            composite = area.Union(glow.Intersect(seen));
        }
        Composite(bloomTexture, composite);
        _redrawn = composite;
    }
    if (_output == RenderOutput::Window && KeepsPicture()) {
        PresentKept();
    }

    if (_frameNumber % EvictionInterval == 0) {
        _textures.EvictUnused(_frameNumber);
    }
    _stats.textureUploads = _textures.TakeUploadCount();
    _stats.cachedTextures = static_cast<int>(_textures.Size());
    _hasFrame = true;
}

PixelBox GlRenderer::AreaToRedraw(const DrawList& list, Color clearColor, bool resized) {
    const PixelBox whole = PixelBox::Whole(_width, _height);
    if (_redraw == RedrawMode::Everything) {
        _drawn.Reset();
        return whole;
    }
    // Anything that changes every pixel, or a kept frame that is not there, redraws it all.
    const bool keptIsValid = _hasFrame && !resized && _drawn.HasRecord() && clearColor == _drawnClearColor &&
                             _bloomSettings == _drawnBloom && _output == _drawnOutput;
    const PixelBox area = keptIsValid ? _drawn.ChangedArea(list, _width, _height) : whole;
    _drawn.Store(list);
    _drawnClearColor = clearColor;
    _drawnBloom = _bloomSettings;
    _drawnOutput = _output;
    return area;
}

void GlRenderer::DrawScene(const DrawList& list, Color clearColor, const PixelBox& area) {
    _frame.Bind();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Outside `area` the kept frame already shows this list; the clear and every quad stay
    // inside it (a quad's own clip narrows it further).
    const bool partial = area != PixelBox::Whole(_width, _height);
    const auto scissor = [](const PixelBox& box) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x0, box.y0, box.Width(), box.Height());
    };
    if (partial) {
        scissor(area);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // The camera's background is a surface: it gives the bloom no light.
    const GLfloat background[4] = {clearColor.r * clearColor.a, clearColor.g * clearColor.a,
                                   clearColor.b * clearColor.a, clearColor.a};
    const GLfloat noLight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, background);
    glClearBufferfv(GL_COLOR, 1, noLight);
    if (list.Commands().empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }

    _quadProgram.Use();
    glUniform2f(_quadProgram.Uniform("uViewport"), static_cast<float>(_width), static_cast<float>(_height));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    _quads.Upload(list.Vertices());

    for (const DrawCommand& command : list.Commands()) {
        if (command.quadCount == 0) {
            continue;
        }
        if (command.clip) {
            // A collapsed clipping node hides everything inside it; GL would reject the
            // empty scissor and keep the previous one, drawing the quads unclipped.
            const PixelBox clip = PixelBox::FromClip(*command.clip).Intersect(area);
            if (command.clip->width <= 0 || command.clip->height <= 0 || clip.Empty()) {
                continue;
            }
            scissor(clip);
        } else if (partial) {
            scissor(area);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, _textures.Acquire(command.texture, _frameNumber));
        _quads.Draw(command.firstQuad, command.quadCount);
        ++_stats.drawCalls;
        _stats.quads += static_cast<int>(command.quadCount);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GlRenderer::Composite(GLuint bloomTexture, const PixelBox& area) {
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    if (bloomTexture == 0) {
        // The bloom chain did not run; nothing is added, but the same pass writes the output.
        bloomTexture = _frame.ColorTexture();
    }
    if (KeepsPicture()) {
        _offscreen.Resize(_width, _height);
        _offscreen.Bind();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, _width, _height);
    }
    if (area != PixelBox::Whole(_width, _height)) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.x0, area.y0, area.Width(), area.Height());
    }
    _compositeProgram.Use();
    const bool withBloom = bloomTexture != _frame.ColorTexture();
    glUniform1f(_compositeProgram.Uniform("uIntensity"), withBloom ? _bloomSettings.intensity : 0.0f);
    if (withBloom) {
        glUniform2f(_compositeProgram.Uniform("uBloomTexel"), 1.0f / static_cast<float>(_bloom.ResultWidth()),
                    1.0f / static_cast<float>(_bloom.ResultHeight()));
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloomTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _frame.ColorTexture());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.postPasses;
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void GlRenderer::PresentKept() {
    // A straight copy of the kept picture: every pixel of the back buffer is written.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _offscreen.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

FrameImage GlRenderer::ReadFrame() const {
    FrameImage image;
    if (!_hasFrame) {
        return image;
    }
    image.width = _width;
    image.height = _height;
    image.pixels.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height));
    if (KeepsPicture()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _offscreen.Framebuffer());
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return image;
}

} // namespace Zarvek::Platform
