#include "tools/snap/support/SnapshotCamera.h"

#include <cstdlib>
#include <iostream>

#include "platform/gl/PngWriter.h"

namespace Zarvek::Tools {

Platform::SdlWindowOptions SnapshotCamera::WindowOptions() {
    // Must run before the window member opens SDL's video subsystem.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Frames go to the renderer's own framebuffer at each picture's size, so the window's
    // size only has to be valid; no swap ever waits on vsync.
    Platform::SdlWindowOptions options;
    options.width = 360;
    options.height = 640;
    options.vsync = false;
    return options;
}

SnapshotCamera::SnapshotCamera() : _window(WindowOptions()) {
    _renderer.SetOutput(Platform::RenderOutput::Offscreen);
}

bool SnapshotCamera::Write(const Platform::DrawList& list, Platform::Color clear, int width, int height,
                           const std::filesystem::path& path,
                           const std::optional<Platform::BloomSettings>& bloom) {
    _renderer.SetBloom(bloom.value_or(Platform::BloomSettings{}));
    _renderer.Render(list, clear, width, height);
    if (!Platform::PngWriter::Write(_renderer.ReadFrame(), path.string())) {
        std::cerr << "FAILED " << path.string() << "\n";
        return false;
    }
    std::cout << "wrote " << path.string() << "\n";
    return true;
}

} // namespace Zarvek::Tools
