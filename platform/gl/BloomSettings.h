#pragma once

namespace Zarvek::Platform {

// The camera's bloom post-process values, as the application sets them at start-up.
// The UI blends colours as displayed (sRGB-encoded); bloom works on the linear light
// behind them. `threshold` is compared with a pixel's brightest linear channel,
// `softKnee` (a fraction of the threshold) widens the cut into a smooth ramp, `intensity`
// scales the blurred light added back and `scatter` is the weight with which each wider
// level spreads into the next narrower one.
struct BloomSettings {
    bool enabled = true;
    float threshold = 0.85f;
    float softKnee = 0.5f;
    float intensity = 0.6f;
    float scatter = 0.6f;
    // Length of the chain of half-size levels from a quarter of the frame down (fewer when
    // the frame is small); five reach a sixty-fourth, as wide as a glow needs.
    int maxLevels = 5;

    bool operator==(const BloomSettings&) const = default;
};

} // namespace Zarvek::Platform
