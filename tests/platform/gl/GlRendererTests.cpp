/*
 * Draws small lists through the shared offscreen renderer and checks single pixels of the frame
 * read back, along with the renderer's counters for draw calls, quads, uploads and cached
 * textures. A case fills a DrawList, renders it and compares pixels whose values can be worked out
 * by hand. LastFrameStats describes the latest render, so it has to be read before another one.
 * Fixed coordinates stay below 360, the shorter side of both window sizes, so the same numbers
 * hold in portrait and landscape. The texture cache cases run at small fixed sizes instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "platform/gfx/Texture.h"
#include "tests/platform/gl/OffscreenGl.h"

namespace Zarvek::Platform::Testing {
namespace {

// A channel of 0.1 is 25.5 out of 255, halfway between two bytes. Byte makes it 26, so a tolerance
// of 1 also accepts a driver that rounds down to 25.
constexpr Color Dark{0.1f, 0.1f, 0.15f, 1.0f};

// A frame size in pixels that the drawing cases run at.
struct WindowSize {
    int width;
    int height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WindowSize. Without it a failing case would show the parameter as raw bytes.
void PrintTo(const WindowSize& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

// Every drawing case runs in portrait and in landscape: the projection, the scissor and
// the read-back all depend on the frame's size.
class GlRendererTest : public OffscreenGl, public ::testing::WithParamInterface<WindowSize> {
protected:
    int W() const { return GetParam().width; }
    int H() const { return GetParam().height; }
};

INSTANTIATE_TEST_SUITE_P(Sizes, GlRendererTest, ::testing::Values(WindowSize{360, 640}, WindowSize{640, 360}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique, hence 360x640 with no spaces or
                             // punctuation.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The quad starts at x = 40 and is 100 wide, so it owns columns 40 to 139, and rows 60 to 109
// likewise. The checks take its two extreme corners and the first pixels beyond it, at column 39
// and row 110, so a shift by one pixel in either direction fails.
TEST_P(GlRendererTest, PlainQuadCoversExactlyItsPixelsAndTheRestShowsTheClearColour) {
    DrawList list;
    AddRect(list, nullptr, 40, 60, 100, 50, Color{1.0f, 0.0f, 0.0f});
    const FrameImage frame = RenderFrame(list, Dark, W(), H());

    // Asserted rather than expected, so that a frame of the wrong size ends the test before pixels
    // are looked up in it.
    ASSERT_EQ(frame.width, W());
    ASSERT_EQ(frame.height, H());
    EXPECT_TRUE(PixelNear(frame, 40, 60, Color{1, 0, 0}, 1));   // lower-left pixel of the quad
    EXPECT_TRUE(PixelNear(frame, 139, 109, Color{1, 0, 0}, 1)); // upper-right pixel
    EXPECT_TRUE(PixelNear(frame, 39, 60, Dark, 1));
    EXPECT_TRUE(PixelNear(frame, 40, 110, Dark, 1));
    EXPECT_TRUE(PixelNear(frame, W() - 1, H() - 1, Dark, 1));
    // PixelNear ignores alpha, so opacity needs its own check.
    EXPECT_EQ(frame.At(0, 0).a, 255);
}

TEST_P(GlRendererTest, TexturedQuadSamplesBilinearlyWithRowZeroAtTheBottom) {
    // 2 x 2 texels over a 200 x 200 quad: each texel centre lands at the centre of a
    // 100 x 100 quarter, where bilinear sampling must give the texel itself.
    Texture texture(2, 2);
    texture.SetPixel(0, 0, Color32{255, 0, 0, 255});
    texture.SetPixel(1, 0, Color32{0, 255, 0, 255});
    texture.SetPixel(0, 1, Color32{0, 0, 255, 255});
    texture.SetPixel(1, 1, Color32{255, 255, 255, 255});
    DrawList list;
    AddRect(list, &texture, 20, 30, 200, 200, Color::White());
    const FrameImage frame = RenderFrame(list, Dark, W(), H());

    // Pixels are sampled at their centres, so column 50 of the quad is read at 50.5, or 0.005 of
    // the way to the next texel. That is about one step in 255, within the default tolerance of 2.
    EXPECT_TRUE(PixelNear(frame, 20 + 50, 30 + 50, Color{1, 0, 0}));
    EXPECT_TRUE(PixelNear(frame, 20 + 150, 30 + 50, Color{0, 1, 0}));
    EXPECT_TRUE(PixelNear(frame, 20 + 50, 30 + 150, Color{0, 0, 1}));
    EXPECT_TRUE(PixelNear(frame, 20 + 150, 30 + 150, Color{1, 1, 1}));
    // Halfway between all four texels: their average.
    EXPECT_TRUE(PixelNear(frame, 20 + 100, 30 + 100, Color{0.5f, 0.5f, 0.5f}, 3));
}

// White texels multiply to the vertex colour itself. The three channels differ, so a swapped pair
// would show.
TEST_P(GlRendererTest, VertexColourTintsTheTexture) {
    Texture texture(1, 1);
    texture.Fill(Color32{255, 255, 255, 255});
    DrawList list;
    AddRect(list, &texture, 0, 0, 50, 50, Color{0.2f, 0.4f, 0.6f});
    const FrameImage frame = RenderFrame(list, Dark, W(), H());

    EXPECT_TRUE(PixelNear(frame, 25, 25, Color{0.2f, 0.4f, 0.6f}));
}

TEST_P(GlRendererTest, HalfAlphaBlendsOverTheClearColour) {
    const Color clear{0.2f, 0.2f, 0.2f};
    Texture halfWhite(1, 1);
    halfWhite.Fill(Color32{255, 255, 255, 128});
    DrawList list;
    AddRect(list, nullptr, 10, 10, 50, 50, Color{1, 1, 1, 0.5f}); // alpha in the vertex colour
    AddRect(list, &halfWhite, 100, 10, 50, 50, Color::White());   // alpha in the texture
    AddRect(list, nullptr, 200, 10, 50, 50, Color{1, 1, 1, 0.5f});
    AddRect(list, nullptr, 200, 10, 50, 50, Color{0, 0, 0, 0.5f}); // stacked halves
    const FrameImage frame = RenderFrame(list, clear, W(), H());

    // Half white over 0.2 gives 0.5 + 0.5 * 0.2 = 0.6, whether the alpha comes from the vertex or
    // the texture. Half black over that gives 0.5 * 0.6 = 0.3, which also depends on the quads
    // being blended in list order.
    EXPECT_TRUE(PixelNear(frame, 35, 35, Color{0.6f, 0.6f, 0.6f}));
    EXPECT_TRUE(PixelNear(frame, 125, 35, Color{0.6f, 0.6f, 0.6f}));
    EXPECT_TRUE(PixelNear(frame, 225, 35, Color{0.3f, 0.3f, 0.3f}));
}

TEST_P(GlRendererTest, TransparentTexelsDoNotBleedTheirColourIntoEdges) {
    // An opaque white texel beside a fully transparent red one. Filtered straight, the
    // edge between them would turn pink; premultiplied, it is white at half coverage.
    Texture texture(2, 1);
    texture.SetPixel(0, 0, Color32{255, 255, 255, 255});
    texture.SetPixel(1, 0, Color32{255, 0, 0, 0});
    DrawList list;
    AddRect(list, &texture, 0, 0, 200, 20, Color::White());
    const FrameImage frame = RenderFrame(list, Color::Black(), W(), H());

    // The texel centres lie at x = 50 and x = 150, so x = 100 mixes them equally. Premultiplied,
    // the red texel is all zeros and the mix over black is 0.5 in each channel; filtered straight
    // it would be 0.5, 0.25, 0.25.
    EXPECT_TRUE(PixelNear(frame, 100, 10, Color{0.5f, 0.5f, 0.5f}, 3));
    // Past the last texel's centre the sample must clamp to the transparent texel. Wrapping round
    // would mix in some of the white one.
    EXPECT_TRUE(PixelNear(frame, 180, 10, Color{0, 0, 0}, 2));
}

TEST_P(GlRendererTest, ScissorLimitsAQuadToItsClip) {
    DrawList list;
    // Covers columns 50 to 79 and rows 70 to 109, counted from the bottom. A scissor measured from
    // the top would land on other rows.
    const ClipRect clip{50, 70, 30, 40};
    AddRect(list, nullptr, 0, 0, 200, 200, Color{0, 1, 0}, clip);
    AddRect(list, nullptr, 250, 0, 50, 50, Color{0, 0, 1}); // after the clip: drawn unclipped
    const FrameImage frame = RenderFrame(list, Dark, W(), H());

    EXPECT_TRUE(PixelNear(frame, 50, 70, Color{0, 1, 0}, 1));
    EXPECT_TRUE(PixelNear(frame, 79, 109, Color{0, 1, 0}, 1));
    EXPECT_TRUE(PixelNear(frame, 49, 80, Dark, 1));
    EXPECT_TRUE(PixelNear(frame, 80, 80, Dark, 1));
    EXPECT_TRUE(PixelNear(frame, 60, 110, Dark, 1));
    EXPECT_TRUE(PixelNear(frame, 10, 10, Dark, 1));
    EXPECT_TRUE(PixelNear(frame, 275, 25, Color{0, 0, 1}, 1));
}

TEST_P(GlRendererTest, EmptyClipHidesItsQuadsInsteadOfDrawingThemUnclipped) {
    DrawList list;
    AddRect(list, nullptr, 0, 0, 100, 100, Color{0, 1, 0}, ClipRect{10, 10, 50, 50});
    // Zero width. Drawn unclipped, this red quad would cover both pixels checked below; its
    // command must not count as a draw call either.
    AddRect(list, nullptr, 0, 0, 100, 100, Color{1, 0, 0}, ClipRect{10, 10, 0, 50});
    const FrameImage frame = RenderFrame(list, Dark, W(), H());

    EXPECT_TRUE(PixelNear(frame, 30, 30, Color{0, 1, 0}, 1));
    EXPECT_TRUE(PixelNear(frame, 80, 80, Dark, 1));
    EXPECT_EQ(Renderer().LastFrameStats().drawCalls, 1);
}

TEST_P(GlRendererTest, OneDrawCallPerCommandAcrossSeveralTextures) {
    // The list refers to the textures by plain pointer, so their owner has to outlive the render.
    std::vector<std::unique_ptr<Texture>> textures;
    const std::vector<Color32> colours{
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    for (const Color32 c : colours) {
        textures.push_back(std::make_unique<Texture>(4, 4));
        textures.back()->Fill(c);
    }
    DrawList list;
    // Two quads per texture in a row batch together; going back to an earlier texture
    // starts a new command.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t t = 0; t < textures.size(); ++t) {
            const float x = static_cast<float>(t) * 60.0f;
            const float y = static_cast<float>(round) * 120.0f;
            AddRect(list, textures[t].get(), x, y, 50, 50, Color::White());
            AddRect(list, textures[t].get(), x, y + 55, 50, 50, Color::White());
        }
    }
    AddRect(list, nullptr, 300, 300, 20, 20, Color::White());
    const FrameImage frame = RenderFrame(list, Dark, W(), H());

    const RenderStats& stats = Renderer().LastFrameStats();
    EXPECT_EQ(stats.drawCalls, static_cast<int>(list.Commands().size()));
    // Four textures in two rounds make 8 commands, and the untextured quad makes the ninth. Quads
    // are 4 * 2 * 2 + 1 = 17.
    EXPECT_EQ(stats.drawCalls, 9);
    EXPECT_EQ(stats.quads, 17);
    for (std::size_t t = 0; t < textures.size(); ++t) {
        const Color32 c = colours[t];
        const Color expected{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
        const int x = static_cast<int>(t) * 60 + 25;
        EXPECT_TRUE(PixelNear(frame, x, 25, expected, 1)) << "texture " << t;
        EXPECT_TRUE(PixelNear(frame, x, 120 + 80, expected, 1)) << "texture " << t;
    }
    EXPECT_TRUE(PixelNear(frame, 310, 310, Color::White(), 1));
}

TEST_P(GlRendererTest, ZeroSizeFrameDrawsNothingAndKeepsTheRendererUsable) {
    DrawList list;
    AddRect(list, nullptr, 0, 0, 10, 10, Color::White());
    // Calls Render directly, because RenderFrame would also read back a frame that has no pixels.
    Renderer().Render(list, Dark, 0, 0);
    EXPECT_EQ(Renderer().LastFrameStats().drawCalls, 0);

    const FrameImage frame = RenderFrame(list, Dark, W(), H());
    EXPECT_TRUE(PixelNear(frame, 5, 5, Color::White(), 1));
}

// Texture residency does not depend on the frame's size; these run once.
using TextureCacheTest = OffscreenGl;

TEST_F(TextureCacheTest, UploadsOncePerVersionAndShowsRepaintedPixels) {
    Texture texture(2, 2);
    texture.Fill(Color32{255, 0, 0, 255});
    DrawList list;
    AddRect(list, &texture, 0, 0, 40, 40, Color::White());

    RenderFrame(list, Dark, 64, 64);
    EXPECT_EQ(Renderer().LastFrameStats().textureUploads, 1);
    RenderFrame(list, Dark, 64, 64);
    EXPECT_EQ(Renderer().LastFrameStats().textureUploads, 0);

    // Fill alone changes the pixels but not what the renderer shows; Apply is what makes the next
    // render upload them. The first upload needed no Apply, since the texture was not cached yet.
    texture.Fill(Color32{0, 0, 255, 255});
    FrameImage frame = RenderFrame(list, Dark, 64, 64);
    EXPECT_EQ(Renderer().LastFrameStats().textureUploads, 0) << "painted but not applied: no upload";
    EXPECT_TRUE(PixelNear(frame, 20, 20, Color{1, 0, 0}, 1));

    texture.Apply();
    frame = RenderFrame(list, Dark, 64, 64);
    EXPECT_EQ(Renderer().LastFrameStats().textureUploads, 1);
    EXPECT_TRUE(PixelNear(frame, 20, 20, Color{0, 0, 1}, 1));
}

TEST_F(TextureCacheTest, DropsTexturesNoFrameHasDrawnForAWhile) {
    DrawList empty;
    RenderFrame(empty, Dark, 16, 16);
    // The renderer is shared by the suite, so textures of earlier tests may still be cached; the
    // count is compared with this start.
    const int before = Renderer().LastFrameStats().cachedTextures;
    {
        Texture texture(1, 1);
        DrawList list;
        AddRect(list, &texture, 0, 0, 8, 8, Color::White());
        RenderFrame(list, Dark, 16, 16);
        EXPECT_EQ(Renderer().LastFrameStats().cachedTextures, before + 1);
    }
    // The texture is gone by now and the empty list names none, so each frame only ages the cache.
    // The 120 extra frames go past the limit, and older entries have aged longer still, hence 0 at
    // the end and not the starting count.
    for (std::uint64_t i = 0; i < TextureCache::EvictAfterFrames + 120; ++i) {
        Renderer().Render(empty, Dark, 16, 16);
    }
    EXPECT_EQ(Renderer().LastFrameStats().cachedTextures, 0);
}

} // namespace
} // namespace Zarvek::Platform::Testing
