/*
 * Keeps one window and one renderer in static members for the length of a test suite, and gives
 * tests the means to draw a frame, read it back and compare its pixels. The suite set-up must run
 * before anything touches the renderer; SetUp then resets bloom ahead of each test.
 */
#include "tests/platform/gl/OffscreenGl.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace Zarvek::Platform::Testing {

std::unique_ptr<SdlWindow> OffscreenGl::_window;
std::unique_ptr<GlRenderer> OffscreenGl::_renderer;

void OffscreenGl::SetUpTestSuite() {
    // Has to come before the window, since SDL picks its driver when video starts. The final 1
    // replaces a value already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlWindowOptions options;
    options.width = 360;
    options.height = 640;
    options.vsync = false;
    _window = std::make_unique<SdlWindow>(options);
    _renderer = std::make_unique<GlRenderer>();
    _renderer->SetOutput(RenderOutput::Offscreen);
}

void OffscreenGl::TearDownTestSuite() {
    // The renderer goes first, while the context its GL objects belong to still exists.
    _renderer.reset();
    _window.reset();
}

void OffscreenGl::SetUp() {
    // Default settings have bloom on, and the renderer outlives a test. A fixture overriding SetUp
    // must call this one.
    BloomSettings off;
    off.enabled = false;
    _renderer->SetBloom(off);
}

FrameImage OffscreenGl::RenderFrame(const DrawList& list, Color clear, int width, int height) {
    _renderer->Render(list, clear, width, height);
    return _renderer->ReadFrame();
}

std::string OffscreenGl::OutputPath(const std::string& fileName) {
    const std::filesystem::path dir = std::filesystem::path(ZARVEK_TEST_OUTPUT_DIR) / "snapshots";
    std::filesystem::create_directories(dir);
    return (dir / fileName).string();
}

void AddRect(DrawList& list, const Texture* texture, float x, float y, float w, float h, Color color,
             const std::optional<ClipRect>& clip, Rect uv) {
    // Corners run counter-clockwise from the lower left.
    list.AddQuad(texture, clip, {Vector2{x, y}, Vector2{x + w, y}, Vector2{x + w, y + h}, Vector2{x, y + h}},
                 uv, color);
}

// Rounds halves away from zero, so 0.5 gives 127.5 and then 128. Nothing is clamped.
int Byte(float channel) {
    return static_cast<int>(std::lround(channel * 255.0f));
}

::testing::AssertionResult PixelNear(const FrameImage& image, int x, int y, Color expected, int tolerance) {
    const Color32 p = image.At(x, y);
    const int er = Byte(expected.r);
    const int eg = Byte(expected.g);
    const int eb = Byte(expected.b);
    if (std::abs(p.r - er) <= tolerance && std::abs(p.g - eg) <= tolerance &&
        std::abs(p.b - eb) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    // The int casts make the channels print as numbers, not characters.
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << int(p.r) << ", " << int(p.g) << ", " << int(p.b)
           << "), expected (" << er << ", " << eg << ", " << eb << ") within " << tolerance;
}

} // namespace Zarvek::Platform::Testing
