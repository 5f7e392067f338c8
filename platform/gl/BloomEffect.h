#pragma once

#include "platform/gl/GlApi.h"

#include <memory>
#include <vector>

#include "platform/gfx/PixelBox.h"
#include "platform/gl/BloomSettings.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/RenderTarget.h"

namespace Zarvek::Platform {

// The bloom chain behind GlRenderer. From the light the frame's glowing graphics left beside
// the picture it extracts what lies above the threshold while filtering straight down to a
// quarter of the frame's size, halves that again level by level with a 13-tap filter, then
// walks back up with a tent filter, blending each wider level into the narrower one by
// `scatter`. The result (a quarter of the frame's size) is what the final pass adds to the
// frame at `intensity`. A glow is soft by nature: its narrowest level at a quarter of the
// frame looks the same as one at half, and costs a quarter as much to fill.
class BloomEffect {
public:
    BloomEffect();
    ~BloomEffect();
    BloomEffect(const BloomEffect&) = delete;
    BloomEffect& operator=(const BloomEffect&) = delete;

    // Runs the chain over `light` (a texture of `width` x `height`) and returns the texture
    // holding the blurred light. Expects an empty vertex array bound and blending off;
    // leaves its last target bound.
    GLuint Apply(GLuint light, int width, int height, const BloomSettings& settings);
    // The same after a change of the light inside `changed` (in its pixels) since the last
    // Apply() of that size and those settings: each level is drawn again only where its
    // filters carry the change, and on the way back up only where the result will be read,
    // inside `needed`; the rest of every level is kept.
    GLuint Apply(GLuint light, int width, int height, const BloomSettings& settings, const PixelBox& changed,
                 const PixelBox& needed);
    // The texels of the result the last Apply() drew again.
    const PixelBox& ChangedResult() const { return _changedResult; }
    // The size of the texture the last Apply() returned.
    int ResultWidth() const { return _levelCount > 0 ? _down[0]->Width() : 0; }
    int ResultHeight() const { return _levelCount > 0 ? _down[0]->Height() : 0; }
    // Full-screen passes the last Apply() drew.
    int PassCount() const { return _passes; }
    int LevelCount() const { return _levelCount; }

private:
    void Resize(int frameWidth, int frameHeight, int maxLevels);
    void DrawPass(const PixelBox& area, const RenderTarget& target);

    GlProgram _prefilter;
    GlProgram _downsample;
    GlProgram _upsample;
    std::vector<std::unique_ptr<RenderTarget>> _down;
    std::vector<std::unique_ptr<RenderTarget>> _up;
    int _levelCount = 0;
    int _frameWidth = 0;
    int _frameHeight = 0;
    int _passes = 0;
    PixelBox _changedResult;
    std::vector<PixelBox> _reached;
};

} // namespace Zarvek::Platform
