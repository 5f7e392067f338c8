// The window host draws again only what changed. On the settings screen, whose effect
// preview plays again and again while everything else stands still, every frame drawn that
// way must look as the frame drawn whole does, and most of them must redraw only a small
// part of the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "tests/client/app/AppFixture.h"

namespace Zarvek::Client::App::Testing {
namespace {

using Platform::FrameImage;
using Platform::GlRenderer;

constexpr int Width = 405;
constexpr int Height = 720;
// What a glow's far end may differ by (see the renderer): no eye tells it apart.
constexpr int FaintGlowSteps = 3;

int MaxDifference(const FrameImage& a, const FrameImage& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        worst = std::max({worst, std::abs(a.pixels[i].r - b.pixels[i].r),
                          std::abs(a.pixels[i].g - b.pixels[i].g), std::abs(a.pixels[i].b - b.pixels[i].b)});
    }
    return worst;
}

class PartialRedrawScreenTest : public AppFixture {
protected:
    static void SetUpTestSuite() {
        AppFixture::SetUpTestSuite();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    void SetUp() override {
        Platform::SdlWindowOptions options;
        options.width = Width;
        options.height = Height;
        options.vsync = false;
        _window = std::make_unique<Platform::SdlWindow>(options);
        _partial = std::make_unique<GlRenderer>();
        _whole = std::make_unique<GlRenderer>();
        _partial->SetRedraw(Platform::RedrawMode::Changes);
        for (GlRenderer* r : {_partial.get(), _whole.get()}) {
            r->SetOutput(Platform::RenderOutput::Offscreen);
        }
    }

    void TearDown() override {
        _partial.reset();
        _whole.reset();
        _window.reset();
    }

    // Draws the game's current frame both ways, with the game's own bloom.
    void DrawBothWays() {
        for (GlRenderer* r : {_partial.get(), _whole.get()}) {
            r->SetBloom(Game().Bloom());
            r->Render(App().Draw(), App().ClearColor(), Width, Height);
        }
    }

    std::unique_ptr<Platform::SdlWindow> _window;
    std::unique_ptr<GlRenderer> _partial;
    std::unique_ptr<GlRenderer> _whole;
};

TEST_F(PartialRedrawScreenTest, TheSettingsPreviewLooksTheSameRedrawnInPartAndRedrawsLittle) {
    MarkOnboarded();
    Launch(Width, Height);
    Driver().Tap("Gear");
    Driver().AdvanceSeconds(0.5f);
    DrawBothWays();
    int small = 0;
    int drawn = 0;
    // A run of the preview and the start of the next (it plays every 1.6 s).
    for (int frame = 0; frame < 120; ++frame) {
        Driver().AdvanceFrames(1);
        DrawBothWays();
        ASSERT_LE(MaxDifference(_partial->ReadFrame(), _whole->ReadFrame()), FaintGlowSteps)
            << "frame " << frame;
        const Platform::PixelBox area = _partial->LastRedrawnArea();
        if (!area.Empty()) {
            ++drawn;
            small += area.Width() * area.Height() < Width * Height / 4 ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, 0) << "the preview plays";
    EXPECT_EQ(small, drawn) << "each changed frame redraws the preview and its glow, not the screen";
}

} // namespace
} // namespace Zarvek::Client::App::Testing
