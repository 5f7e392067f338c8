// Redrawing only what changed must show what drawing everything shows: a screen that stands
// still while glowing sparks come and go in one small box, drawn frame by frame both ways.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gl/GlRenderer.h"
#include "tests/platform/gl/OffscreenGl.h"

namespace Zarvek::Platform::Testing {
namespace {

constexpr Color Backdrop{0.08f, 0.08f, 0.12f, 1.0f};
constexpr Color Surface{0.3f, 0.3f, 0.36f, 1.0f};
constexpr ClipRect PreviewBox{80, 300, 200, 44};
// The far end of a wide glow is left as it was: a few steps of 8-bit colour at most, which
// no eye tells apart. A spark left behind or a glow cut short differs by far more.
constexpr int FaintGlowSteps = 3;

// The still screen: surfaces that do not glow, a bright mark that does, and the preview
// box; then `sparks` glowing dots in the box, placed by the frame number.
DrawList Screen(int width, int height, int frame, int sparks) {
    DrawList list;
    list.AddQuad(nullptr, std::nullopt,
                 {Vector2{0, 0}, Vector2{static_cast<float>(width), 0},
                  Vector2{static_cast<float>(width), static_cast<float>(height)},
                  Vector2{0, static_cast<float>(height)}},
                 Rect{0, 0, 1, 1}, Backdrop, false);
    for (int row = 0; row < 6; ++row) {
        AddRect(list, nullptr, 20, 40.0f + 90.0f * static_cast<float>(row), 320, 70, Surface);
    }
    AddRect(list, nullptr, 150, 500, 60, 40, Color{1.0f, 0.9f, 0.3f}); // glows, never moves
    AddRect(list, nullptr, 80, 300, 200, 44, Backdrop);
    for (int i = 0; i < sparks; ++i) {
        const float angle = 0.7f * static_cast<float>(i) + 0.15f * static_cast<float>(frame);
        const float radius = 6.0f * static_cast<float>(frame % 9);
        const float x = 180.0f + radius * std::cos(angle) * 2.0f;
        const float y = 322.0f + radius * std::sin(angle) * 0.5f;
        AddRect(list, nullptr, x - 3, y - 3, 6, 6, i % 2 ? Color{1.0f, 0.4f, 0.2f} : Color::White(),
                PreviewBox);
    }
    // Now and then a flash over half the box: the widest glow the box can give.
    if (sparks > 0 && frame % 5 == 0) {
        AddRect(list, nullptr, 130, 296, 100, 52, Color::White(), PreviewBox);
    }
    return list;
}

int MaxDifference(const FrameImage& a, const FrameImage& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        worst = std::max({worst, std::abs(a.pixels[i].r - b.pixels[i].r),
                          std::abs(a.pixels[i].g - b.pixels[i].g), std::abs(a.pixels[i].b - b.pixels[i].b)});
    }
    return worst;
}

class PartialRedrawTest : public OffscreenGl {
protected:
    void SetUp() override {
        OffscreenGl::SetUp();
        for (GlRenderer* r : {&_partial, &_whole}) {
            r->SetOutput(RenderOutput::Offscreen);
            r->SetBloom(BloomSettings{});
        }
        _partial.SetRedraw(RedrawMode::Changes);
    }

    // Draws the list both ways; the pictures must agree but for the faint end of a glow.
    void ExpectSamePicture(const DrawList& list, Color clear, int width, int height,
                           const std::string& what) {
        _partial.Render(list, clear, width, height);
        _whole.Render(list, clear, width, height);
        EXPECT_EQ(_partial.ReadFrame().width, width);
        EXPECT_LE(MaxDifference(_partial.ReadFrame(), _whole.ReadFrame()), FaintGlowSteps) << what;
    }

    GlRenderer _partial;
    GlRenderer _whole;
};

TEST_F(PartialRedrawTest, SparksComingAndGoingInABoxLookAsWhenEverythingIsDrawn) {
    const int w = 360;
    const int h = 640;
    ExpectSamePicture(Screen(w, h, 0, 0), Color::Black(), w, h, "first frame");
    EXPECT_EQ(_partial.LastRedrawnArea(), PixelBox::Whole(w, h));
    for (int frame = 1; frame <= 24; ++frame) {
        const int sparks = frame < 18 ? 1 + frame % 7 : 0;
        ExpectSamePicture(Screen(w, h, frame, sparks), Color::Black(), w, h,
                          "frame " + std::to_string(frame));
        const PixelBox redrawn = _partial.LastRedrawnArea();
        // The box and the glow around it; never the screen.
        EXPECT_LT(redrawn.Width() * redrawn.Height(), w * h / 4) << "frame " << frame;
    }
    // The sparks are gone and the box stands still: nothing to draw again.
    ExpectSamePicture(Screen(w, h, 25, 0), Color::Black(), w, h, "still");
    EXPECT_TRUE(_partial.LastRedrawnArea().Empty());
}

TEST_F(PartialRedrawTest, WhatChangesEveryPixelRedrawsTheWholeFrame) {
    ExpectSamePicture(Screen(360, 640, 3, 4), Color::Black(), 360, 640, "first");
    struct Case {
        const char* what;
        Color clear;
        int width;
        int height;
        bool invalidate;
    };
    for (const Case c : {Case{"another clear colour", Color{0.2f, 0.0f, 0.0f, 1.0f}, 360, 640, false},
                         Case{"another size", Color{0.2f, 0.0f, 0.0f, 1.0f}, 640, 360, false},
                         Case{"an invalidated frame", Color{0.2f, 0.0f, 0.0f, 1.0f}, 640, 360, true}}) {
        if (c.invalidate) {
            _partial.InvalidateFrame();
        }
        ExpectSamePicture(Screen(c.width, c.height, 3, 4), c.clear, c.width, c.height, c.what);
        EXPECT_EQ(_partial.LastRedrawnArea(), PixelBox::Whole(c.width, c.height)) << c.what;
    }
    BloomSettings brighter;
    brighter.intensity = 0.9f;
    _partial.SetBloom(brighter);
    _whole.SetBloom(brighter);
    ExpectSamePicture(Screen(640, 360, 3, 4), Color{0.2f, 0.0f, 0.0f, 1.0f}, 640, 360, "other bloom");
    EXPECT_EQ(_partial.LastRedrawnArea(), PixelBox::Whole(640, 360));
}

} // namespace
} // namespace Zarvek::Platform::Testing
