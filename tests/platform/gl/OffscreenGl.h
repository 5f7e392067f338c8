#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/Color.h"
#include "platform/gfx/DrawList.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"

namespace Zarvek::Platform::Testing {

// A GL context without a display (SDL's offscreen driver through EGL) and a renderer that
// writes into its own framebuffer, shared by every test of a suite: making a context is
// the slow part. Bloom is off unless a test turns it on, so colours come out exact.
class OffscreenGl : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static GlRenderer& Renderer() { return *_renderer; }
    // Renders `list` at the given size and reads the frame back.
    static FrameImage RenderFrame(const DrawList& list, Color clear, int width, int height);
    // Where tests leave PNGs for a person to look at.
    static std::string OutputPath(const std::string& fileName);

private:
    static std::unique_ptr<SdlWindow> _window;
    static std::unique_ptr<GlRenderer> _renderer;
};

// An axis-aligned quad from (x, y) with size (w, h), in window pixels.
void AddRect(DrawList& list, const Texture* texture, float x, float y, float w, float h, Color color,
             const std::optional<ClipRect>& clip = std::nullopt, Rect uv = {0.0f, 0.0f, 1.0f, 1.0f});

// 8-bit value a float channel lands on.
int Byte(float channel);

// Matches a pixel against an expected colour within `tolerance` per channel (alpha ignored:
// the output is always opaque).
::testing::AssertionResult PixelNear(const FrameImage& image, int x, int y, Color expected,
                                     int tolerance = 2);

} // namespace Zarvek::Platform::Testing
