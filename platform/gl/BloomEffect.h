#pragma once

#include "platform/gl/GlApi.h"

#include <memory>
#include <vector>

#include "platform/gl/BloomSettings.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/RenderTarget.h"

namespace Zarvek::Platform {

// The bloom chain behind GlRenderer. From the half-float frame it extracts the light above
// the threshold while filtering down to half size, halves that again level by level with
// a 13-tap filter, then walks back up with a tent filter, blending each wider level into
// the narrower one by `scatter`. The result (half the frame's size) is what the final pass
// adds to the frame at `intensity`.
class BloomEffect {
public:
    BloomEffect();
    ~BloomEffect();
    BloomEffect(const BloomEffect&) = delete;
    BloomEffect& operator=(const BloomEffect&) = delete;

    // Runs the chain over `frame` and returns the texture holding the blurred light.
    // Expects an empty vertex array bound and blending off; leaves its last target bound.
    GLuint Apply(const RenderTarget& frame, const BloomSettings& settings);
    // Full-screen passes the last Apply() drew.
    int PassCount() const { return _passes; }
    int LevelCount() const { return _levelCount; }

private:
    void Resize(int frameWidth, int frameHeight, int maxLevels);
    void DrawPass();

    GlProgram _prefilter;
    GlProgram _downsample;
    GlProgram _upsample;
    std::vector<std::unique_ptr<RenderTarget>> _down;
    std::vector<std::unique_ptr<RenderTarget>> _up;
    int _levelCount = 0;
    int _frameWidth = 0;
    int _frameHeight = 0;
    int _passes = 0;
};

} // namespace Zarvek::Platform
