#include <gtest/gtest.h>

#include "platform/gl/PngWriter.h"
#include "tests/platform/gl/OffscreenGl.h"

namespace Zarvek::Platform::Testing {
namespace {

constexpr Color Dark{0.05f, 0.05f, 0.08f, 1.0f};

// Offscreen rendering with helpers for a bright square on a dark frame and for reading how
// bright a pixel came out.
class BloomTest : public OffscreenGl {
protected:
    static void EnableBloom() { Renderer().SetBloom(BloomSettings{}); }

    // A bright square in the middle of a dark frame, `size` pixels wide.
    static DrawList BrightSquare(int width, int height, float size, Color color) {
        DrawList list;
        AddRect(list, nullptr, (static_cast<float>(width) - size) / 2,
                (static_cast<float>(height) - size) / 2, size, size, color);
        return list;
    }

    static int Brightness(const FrameImage& f, int x, int y) {
        const Color32 p = f.At(x, y);
        return p.r + p.g + p.b;
    }
};

TEST_F(BloomTest, BrightQuadLightsItsDarkNeighbourhoodButNotTheFarCorner) {
    // A window size to render at.
    struct Case {
        int width;
        int height;
    };
    for (const Case c : {Case{360, 640}, Case{640, 360}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const DrawList list = BrightSquare(c.width, c.height, 60, Color::White());
        const int cx = c.width / 2;
        const int cy = c.height / 2;

        const FrameImage plain = RenderFrame(list, Dark, c.width, c.height);
        EnableBloom();
        const FrameImage bloomed = RenderFrame(list, Dark, c.width, c.height);
        EXPECT_TRUE(PngWriter::Write(bloomed, OutputPath("bloom_" + std::to_string(c.width) + "x" +
                                                         std::to_string(c.height) + ".png")));

        // Just outside the square's edge: dark without bloom, clearly lit with it.
        EXPECT_TRUE(PixelNear(plain, cx + 36, cy, Dark, 1));
        EXPECT_GT(Brightness(bloomed, cx + 36, cy), Brightness(plain, cx + 36, cy) + 30);
        // The glow fades with distance.
        EXPECT_GT(Brightness(bloomed, cx + 36, cy), Brightness(bloomed, cx + 70, cy));
        EXPECT_GE(Brightness(bloomed, cx + 70, cy), Brightness(plain, cx + 70, cy));
        // The square itself stays white; a far corner stays at the clear colour.
        EXPECT_TRUE(PixelNear(bloomed, cx, cy, Color::White(), 1));
        EXPECT_TRUE(PixelNear(bloomed, 2, 2, Dark, 1));
        EXPECT_TRUE(PixelNear(bloomed, c.width - 3, c.height - 3, Dark, 1));
        EXPECT_GE(Renderer().LastFrameStats().postPasses, 10);
        SetUp();
    }
}

TEST_F(BloomTest, ColoursBelowTheKneeDoNotGlow) {
    // The knee starts at threshold * (1 - softKnee) = 0.425 in linear light; 0.6 as
    // displayed is 0.32 linear, below it.
    const DrawList list = BrightSquare(360, 640, 60, Color{0.6f, 0.6f, 0.6f});
    EnableBloom();
    const FrameImage frame = RenderFrame(list, Dark, 360, 640);

    EXPECT_TRUE(PixelNear(frame, 180 + 36, 320, Dark, 1));
    EXPECT_TRUE(PixelNear(frame, 180, 320, Color{0.6f, 0.6f, 0.6f}, 1));
}

// Surfaces (panels, cards) are drawn with glow off: a light theme's pale card must keep its
// own colour and light nothing around it, and a surface laid over something bright hides
// that light too, while a mark drawn on a surface still glows.
TEST_F(BloomTest, SurfacesThatDoNotGlowLightNothingAndHideTheGlowBeneathThem) {
    const Color cream{0.96f, 0.92f, 0.85f};
    EnableBloom();
    const auto panel = [&](bool glows) {
        DrawList list;
        list.AddQuad(nullptr, std::nullopt,
                     {Vector2{80, 220}, Vector2{280, 220}, Vector2{280, 420}, Vector2{80, 420}},
                     Rect{0, 0, 1, 1}, cream, glows);
        return list;
    };
    const FrameImage glowing = RenderFrame(panel(true), Dark, 360, 640);
    EXPECT_GT(Brightness(glowing, 280 + 10, 320), Brightness(glowing, 2, 2) + 30)
        << "a glowing pale panel lights";
    const FrameImage surface = RenderFrame(panel(false), Dark, 360, 640);
    EXPECT_TRUE(PixelNear(surface, 280 + 10, 320, Dark, 1));
    EXPECT_TRUE(PixelNear(surface, 180, 320, cream, 1));
    EXPECT_TRUE(PngWriter::Write(surface, OutputPath("bloom_surface.png")));

    // A white square covered by a surface: nothing shines past the cover's edge.
    DrawList covered = BrightSquare(360, 640, 60, Color::White());
    covered.AddQuad(nullptr, std::nullopt,
                    {Vector2{140, 280}, Vector2{220, 280}, Vector2{220, 360}, Vector2{140, 360}},
                    Rect{0, 0, 1, 1}, Dark, false);
    EXPECT_TRUE(PixelNear(RenderFrame(covered, Dark, 360, 640), 220 + 10, 320, Dark, 1));

    // A white mark on a grey surface: the surface around the mark is lit by it, as it is not
    // when the mark itself is drawn without glow.
    const Color grey{0.4f, 0.4f, 0.4f};
    const auto marked = [&](bool markGlows) {
        DrawList list;
        list.AddQuad(nullptr, std::nullopt,
                     {Vector2{40, 160}, Vector2{320, 160}, Vector2{320, 480}, Vector2{40, 480}},
                     Rect{0, 0, 1, 1}, grey, false);
        list.AddQuad(nullptr, std::nullopt,
                     {Vector2{150, 290}, Vector2{210, 290}, Vector2{210, 350}, Vector2{150, 350}},
                     Rect{0, 0, 1, 1}, Color::White(), markGlows);
        return list;
    };
    const FrameImage lit = RenderFrame(marked(true), Dark, 360, 640);
    const FrameImage unlit = RenderFrame(marked(false), Dark, 360, 640);
    EXPECT_GT(Brightness(lit, 210 + 4, 320), Brightness(unlit, 210 + 4, 320) + 6);
    EXPECT_TRUE(PixelNear(unlit, 210 + 4, 320, grey, 1));
    EXPECT_TRUE(PixelNear(lit, 300, 200, grey, 2)) << "far from the mark the surface keeps its colour";
}

TEST_F(BloomTest, GlowTakesTheColourOfItsSource) {
    const DrawList list = BrightSquare(360, 640, 60, Color{1.0f, 0.1f, 0.1f});
    EnableBloom();
    const FrameImage frame = RenderFrame(list, Color::Black(), 360, 640);

    const Color32 p = frame.At(180 + 36, 320);
    EXPECT_GT(p.r, 10);
    EXPECT_GT(p.r, 3 * p.g);
    EXPECT_GT(p.r, 3 * p.b);
}

} // namespace
} // namespace Zarvek::Platform::Testing
