#pragma once

#include <filesystem>
#include <optional>

#include "platform/base/Color.h"
#include "platform/gfx/DrawList.h"
#include "platform/gl/BloomSettings.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/RenderStats.h"
#include "platform/sdl/SdlWindow.h"

namespace Zarvek::Tools {

// A hidden window, its GL context and an offscreen renderer, made once per snapshot run and
// shared by every picture of it: each Write renders one frame at its own size and stores it
// as a PNG. The snapshot programs under tools/snap use it; nothing in the game does.
class SnapshotCamera {
public:
    // Asks SDL for its offscreen driver unless the caller's environment already names one.
    // Throws std::runtime_error when no window or context can be made.
    SnapshotCamera();
    SnapshotCamera(const SnapshotCamera&) = delete;
    SnapshotCamera& operator=(const SnapshotCamera&) = delete;

    // Renders `list` at `width` x `height` over `clear` and writes it to `path`, printing
    // "wrote PATH" (or "FAILED PATH" on stderr). Without `bloom`, the renderer's default glow
    // is used, so one picture's settings never leak into the next.
    bool Write(const Platform::DrawList& list, Platform::Color clear, int width, int height,
               const std::filesystem::path& path, const std::optional<Platform::BloomSettings>& bloom = {});

    // The figures of the frame last written, for programs that report them.
    const Platform::RenderStats& LastFrameStats() const { return _renderer.LastFrameStats(); }

private:
    static Platform::SdlWindowOptions WindowOptions();

    Platform::SdlWindow _window;
    Platform::GlRenderer _renderer;
};

} // namespace Zarvek::Tools
