#include "platform/gl/BloomEffect.h"

#include <algorithm>
#include <string>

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

void BloomEffect::DrawPass() {
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_passes;
}

GLuint BloomEffect::Apply(GLuint light, int width, int height, const BloomSettings& settings) {
    _passes = 0;
    Resize(width, height, std::max(1, settings.maxLevels));
    if (_levelCount == 0) {
        return 0;
    }
    const auto level = [](auto& chain, int i) -> RenderTarget& {
        return *chain[static_cast<std::size_t>(i)];
    };

    const float knee = std::max(settings.threshold * settings.softKnee, 1e-5f);
    _prefilter.Use();
    glUniform4f(_prefilter.Uniform("uCurve"), settings.threshold, settings.threshold - knee, 2.0f * knee,
                0.25f / knee);
    glUniform2f(_prefilter.Uniform("uTexel"), 2.0f / static_cast<float>(width),
                2.0f / static_cast<float>(height));
    level(_down, 0).Bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, light);
    DrawPass();

    _downsample.Use();
    for (int i = 1; i < _levelCount; ++i) {
        SetTexel(_downsample, "uTexel", level(_down, i - 1));
        level(_down, i).Bind();
        glBindTexture(GL_TEXTURE_2D, level(_down, i - 1).ColorTexture());
        DrawPass();
    }

    // The narrowest level has nothing wider below it; it starts the walk back up as is.
    const RenderTarget* wider = &level(_down, _levelCount - 1);
    _upsample.Use();
    glUniform1f(_upsample.Uniform("uScatter"), settings.scatter);
    for (int i = _levelCount - 2; i >= 0; --i) {
        SetTexel(_upsample, "uWiderTexel", *wider);
        level(_up, i).Bind();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, wider->ColorTexture());
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, level(_down, i).ColorTexture());
        DrawPass();
        wider = &level(_up, i);
    }
    glActiveTexture(GL_TEXTURE0);
    return wider->ColorTexture();
}

} // namespace Zarvek::Platform
