#pragma once

namespace Zarvek::Platform {

// What the last frame cost the GPU side, for benchmarks, tests and on-screen diagnostics.
struct RenderStats {
    // Scene draw calls: one per DrawCommand that has quads.
    int drawCalls = 0;
    // Full-screen passes after the scene: the bloom chain and the final composite.
    int postPasses = 0;
    int quads = 0;
    int textureUploads = 0;
    int cachedTextures = 0;
};

} // namespace Zarvek::Platform
