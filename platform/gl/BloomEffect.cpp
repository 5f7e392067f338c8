#include "platform/gl/BloomEffect.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gl/PostShaders.h"

namespace Zarvek::Platform {

namespace {

// Pass 1: the first level filters the frame's light down by four at once, in linear light,
// and keeps only the light above the threshold. Its taps sit two source pixels apart
// (uTexel is twice the source's texel), each a bilinear mean of four, so every source
// pixel under the output texel is weighed. The soft knee turns the hard cut into a quadratic ramp that
// starts `knee` below the threshold, so colours just under it glow a little instead of
// popping on.
const std::string PrefilterFragment = std::string(PostShaders::SrgbTransfer) +
                                      "#define FETCH(s, uv) SrgbToLinear(texture(s, uv).rgb)\n" +
                                      std::string(PostShaders::Downsample13) + R"(
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform vec4 uCurve; // threshold, threshold - knee, 2 * knee, 0.25 / knee
in vec2 vUv;
out vec4 oColor;
void main() {
    vec3 c = Downsample13(uSource, vUv, uTexel);
    float brightness = max(c.r, max(c.g, c.b));
    float ramp = clamp(brightness - uCurve.y, 0.0, uCurve.z);
    ramp = uCurve.w * ramp * ramp;
    float weight = max(ramp, brightness - uCurve.x) / max(brightness, 1e-4);
    oColor = vec4(c * weight, 1.0);
}
)";

// Pass 2: each further level is the previous one filtered to half size.
const std::string DownsampleFragment =
    "#define FETCH(s, uv) texture(s, uv).rgb\n" + std::string(PostShaders::Downsample13) + R"(
uniform sampler2D uSource;
uniform vec2 uTexel;
in vec2 vUv;
out vec4 oColor;
void main() {
    oColor = vec4(Downsample13(uSource, vUv, uTexel), 1.0);
}
)";

// Pass 3: walking back up, a level keeps (1 - scatter) of its own light and takes
// `scatter` of the wider level below it, so wide glows reach the narrower levels.
const std::string UpsampleFragment = std::string(PostShaders::Tent9) + R"(
uniform sampler2D uWider;
uniform sampler2D uOwn;
uniform vec2 uWiderTexel;
uniform float uScatter;
in vec2 vUv;
out vec4 oColor;
void main() {
    vec3 wider = Tent9(uWider, vUv, uWiderTexel);
    vec3 own = texture(uOwn, vUv).rgb;
    oColor = vec4(mix(own, wider, uScatter), 1.0);
}
)";

// How far a change reaches through each filter, in texels of the level it writes: the
// prefilter's 13 taps sit up to two of its own texels from the centre, each a bilinear tap
// one source pixel further out (so six frame pixels in all); the downsample's likewise;
// the tent reads the wider level one texel around (bilinear: two). One texel more each for
// the rounding between sizes.
constexpr int PrefilterReachInFrame = 6;
constexpr int DownsampleReach = 3;
constexpr int TentReach = 2;
constexpr int RoundingMargin = 1;

PixelBox Level(const RenderTarget& target) {
    return PixelBox::Whole(target.Width(), target.Height());
}

// `box`, in texels of a `fromWidth` x `fromHeight` picture and widened by `reach` of them,
// in texels of `to`.
PixelBox Carried(const PixelBox& box, int reach, int fromWidth, int fromHeight, const RenderTarget& to) {
    return box.Expanded(reach)
        .Mapped(fromWidth, fromHeight, to.Width(), to.Height())
        .Expanded(RoundingMargin)
        .Intersect(Level(to));
}

void SetTexel(const GlProgram& program, const char* name, const RenderTarget& source) {
    glUniform2f(program.Uniform(name), 1.0f / static_cast<float>(source.Width()),
                1.0f / static_cast<float>(source.Height()));
}

} // namespace

BloomEffect::BloomEffect()
    : _prefilter(PostShaders::FullscreenVertex, PrefilterFragment),
      _downsample(PostShaders::FullscreenVertex, DownsampleFragment),
      _upsample(PostShaders::FullscreenVertex, UpsampleFragment) {
    _upsample.Use();
    glUniform1i(_upsample.Uniform("uWider"), 0);
    glUniform1i(_upsample.Uniform("uOwn"), 1);
    _prefilter.Use();
    glUniform1i(_prefilter.Uniform("uSource"), 0);
    _downsample.Use();
    glUniform1i(_downsample.Uniform("uSource"), 0);
}

BloomEffect::~BloomEffect() = default;

void BloomEffect::Resize(int frameWidth, int frameHeight, int maxLevels) {
    int levels = 0;
    int w = frameWidth / 4;
    int h = frameHeight / 4;
    while (levels < maxLevels && w >= 2 && h >= 2) {
        ++levels;
        w /= 2;
        h /= 2;
    }
    if (levels == _levelCount && frameWidth == _frameWidth && frameHeight == _frameHeight) {
        return;
    }
    _frameWidth = frameWidth;
    _frameHeight = frameHeight;
    _levelCount = levels;
    while (static_cast<int>(_down.size()) < levels) {
        _down.push_back(std::make_unique<RenderTarget>(GL_RGBA16F));
        _up.push_back(std::make_unique<RenderTarget>(GL_RGBA16F));
    }
    w = frameWidth / 2;
    h = frameHeight / 2;
    for (int i = 0; i < levels; ++i) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        _down[static_cast<std::size_t>(i)]->Resize(w, h);
        _up[static_cast<std::size_t>(i)]->Resize(w, h);
    }
}

void BloomEffect::DrawPass(const PixelBox& area, const RenderTarget& target) {
    // A pass over part of its level still counts as one.
    if (area != Level(target)) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.x0, area.y0, area.Width(), area.Height());
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisable(GL_SCISSOR_TEST);
    ++_passes;
}

GLuint BloomEffect::Apply(GLuint light, int width, int height, const BloomSettings& settings) {
    const PixelBox whole = PixelBox::Whole(width, height);
    return Apply(light, width, height, settings, whole, whole);
}

GLuint BloomEffect::Apply(GLuint light, int width, int height, const BloomSettings& settings,
                          const PixelBox& changed, const PixelBox& needed) {
    _passes = 0;
    Resize(width, height, std::max(1, settings.maxLevels));
    if (_levelCount == 0) {
        _changedResult = {};
        return 0;
    }
    const auto level = [](auto& chain, int i) -> RenderTarget& {
        return *chain[static_cast<std::size_t>(i)];
    };
    const auto at = [](std::vector<PixelBox>& boxes, int i) -> PixelBox& {
        return boxes[static_cast<std::size_t>(i)];
    };
    // Pass 0: which texels of each level the change reaches on the way down, where each
    // filter widens it. These are drawn again in full, so every level below stays exact.
    _reached.assign(static_cast<std::size_t>(_levelCount), {});
    at(_reached, 0) = Carried(changed, PrefilterReachInFrame, width, height, level(_down, 0));
    for (int i = 1; i < _levelCount; ++i) {
        at(_reached, i) = Carried(at(_reached, i - 1), DownsampleReach, level(_down, i - 1).Width(),
                                  level(_down, i - 1).Height(), level(_down, i));
    }

    const float knee = std::max(settings.threshold * settings.softKnee, 1e-5f);
    _prefilter.Use();
    glUniform4f(_prefilter.Uniform("uCurve"), settings.threshold, settings.threshold - knee, 2.0f * knee,
                0.25f / knee);
    glUniform2f(_prefilter.Uniform("uTexel"), 2.0f / static_cast<float>(width),
                2.0f / static_cast<float>(height));
    level(_down, 0).Bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, light);
    DrawPass(at(_reached, 0), level(_down, 0));

    _downsample.Use();
    for (int i = 1; i < _levelCount; ++i) {
        SetTexel(_downsample, "uTexel", level(_down, i - 1));
        level(_down, i).Bind();
        glBindTexture(GL_TEXTURE_2D, level(_down, i - 1).ColorTexture());
        DrawPass(at(_reached, i), level(_down, i));
    }

    // On the way up a level changes where it did on the way down and where the wider level
    // below it did; that spreads over every level, but only the part inside `needed` is
    // drawn again. Beyond it the change is the faint far end of a wide glow.
    // The narrowest level has nothing wider below it; it starts the walk back up as is.
    const RenderTarget* wider = &level(_down, _levelCount - 1);
    PixelBox widerChanged = at(_reached, _levelCount - 1);
    _upsample.Use();
    glUniform1f(_upsample.Uniform("uScatter"), settings.scatter);
    for (int i = _levelCount - 2; i >= 0; --i) {
        RenderTarget& target = level(_up, i);
        const PixelBox inside = Carried(needed, TentReach, width, height, target);
        const PixelBox own =
            at(_reached, i).Union(Carried(widerChanged, TentReach, wider->Width(), wider->Height(), target));
        const PixelBox drawn = own.Intersect(inside);
        SetTexel(_upsample, "uWiderTexel", *wider);
        target.Bind();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, wider->ColorTexture());
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, level(_down, i).ColorTexture());
        if (!drawn.Empty()) {
            DrawPass(drawn, target);
        }
        wider = &target;
        widerChanged = drawn;
    }
    glActiveTexture(GL_TEXTURE0);
    _changedResult = widerChanged;
    return wider->ColorTexture();
}

} // namespace Zarvek::Platform
