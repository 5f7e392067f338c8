/*
 * Paints sprites through SpriteFactory and compares their texture pixels with values worked out
 * from the geometry. The first tests pin the distance and edge functions on plain numbers; others
 * sample single pixels, scan whole textures or find where alpha crosses one half along a row, and
 * one calls the shading function directly. Distances are taken from pixel centres, and row 0 is
 * the bottom row. The tests share no state: each paints the sprites it needs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "client/services/SpriteFactory.h"

namespace Zarvek::Client::Services {
namespace {

using Platform::Vector2;
using SpritePtr = SpriteFactory::SpritePtr;

// Maps the alpha byte to 0..1, so results come in steps of 1/255, about 0.004. That is why exact
// comparisons in these tests expect 0 or 1, the bytes 0 and 255, and other values get a tolerance.
float Alpha(const SpritePtr& sprite, int x, int y) {
    return sprite->GetTexture()->GetPixel(x, y).a / 255.0f;
}
float Grey(const SpritePtr& sprite, int x, int y) {
    return sprite->GetTexture()->GetPixel(x, y).r / 255.0f;
}

Vector2 Centre(int x, int y) {
    return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
}

// Distance of a pixel centre from the X's two diagonal strokes.
float XSkeletonDistance(int size, int x, int y) {
    // At size 128 the strokes run between 25.6 and 102.4 on both axes. The smaller of the two
    // distances treats the X as the union of its strokes, so a pixel near the crossing is measured
    // to whichever is closer.
    const float m = 0.2f * static_cast<float>(size);
    const float n = static_cast<float>(size) - m;
    return std::min(SpriteFactory::DistSeg(Centre(x, y), {m, m}, {n, n}),
                    SpriteFactory::DistSeg(Centre(x, y), {m, n}, {n, m}));
}

// The cases beyond the ends tell a segment from an endless line: from (-3, 4) the line along the x
// axis is 4 away, but the end point (0, 0) is 5 away.
TEST(SpriteFactoryTest, DistSegMeasuresToTheNearestPointOfTheSegment) {
    const struct {
        Vector2 P, A, B;
        float Distance;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3.0f},  // beside the middle
        {{-3, 4}, {0, 0}, {10, 0}, 5.0f}, // beyond the start: to the end point
        {{13, 4}, {0, 0}, {10, 0}, 5.0f}, // beyond the end
        {{2, 2}, {0, 0}, {4, 4}, 0.0f},   // on it
        {{3, 4}, {0, 0}, {0, 0}, 5.0f},   // a degenerate segment is its point
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SpriteFactory::DistSeg(c.P, c.A, c.B), c.Distance, 1e-5f) << c.P.x << "," << c.P.y;
    }
}

// With the edge at 10, alpha falls by 1 over 2.4 units: at 10.6 it is 0.5 - 0.6 / 2.4 = 0.25. The
// distance 50 checks that it stays at 0 further out instead of going negative.
TEST(SpriteFactoryTest, EdgeAlphaIsARampTwoPointFourWideCentredOnTheEdge) {
    const struct {
        float D;
        float Alpha;
    } cases[] = {{8.8f, 1.0f}, {10.0f, 0.5f}, {10.6f, 0.25f}, {11.2f, 0.0f}, {50.0f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(SpriteFactory::EdgeAlpha(c.D, 10.0f), c.Alpha, 1e-5f) << "d " << c.D;
    }
}

// Single pixels whose alpha the shapes fix: centres, corners and edges.
TEST(SpriteFactoryTest, ShapesHaveTheirAlphaAtKnownPixels) {
    const auto disc = SpriteFactory::MakeDisc(64);
    const auto glow = SpriteFactory::MakeGlow(128);
    const auto ring = SpriteFactory::MakeRing(72);
    const auto vignette = SpriteFactory::MakeVignette(256);
    const auto bar = SpriteFactory::MakeRoundedRect(16, 4);
    const struct {
        const char* What;
        const SpritePtr& Sprite;
        int X, Y;
        float Alpha;
        // Zero demands the exact byte 0 or 255. The vignette's edge pixels need slack because
        // their centres lie about 127.5 of 128 from the middle, just short of the rim; for the
        // bar, 0.002 is about half a byte step.
        float Tolerance;
    } cases[] = {
        {"disc centre", disc, 32, 32, 1.0f, 0.0f},
        {"disc corner", disc, 0, 0, 0.0f, 0.0f},
        {"glow centre", glow, 63, 64, 1.0f, 0.0f},
        {"glow corner", glow, 127, 127, 0.0f, 0.0f},
        {"ring on its radius", ring, 64, 36, 1.0f, 0.0f},
        {"ring centre", ring, 36, 36, 0.0f, 0.0f},
        {"vignette centre", vignette, 128, 128, 0.0f, 0.0f},
        {"vignette left edge midpoint", vignette, 0, 128, 1.0f, 0.02f},
        {"vignette top edge midpoint", vignette, 128, 255, 1.0f, 0.02f},
        {"bar left edge", bar, 0, 8, 1.0f / 3.0f, 0.002f},
        {"bar right edge", bar, 15, 7, 1.0f / 3.0f, 0.002f},
        {"bar bottom edge", bar, 8, 0, 1.0f / 3.0f, 0.002f},
        {"bar top edge", bar, 7, 15, 1.0f / 3.0f, 0.002f},
        {"bar one in from the left", bar, 1, 8, 1.0f, 0.0f},
        {"bar one in from the top", bar, 7, 14, 1.0f, 0.0f},
        {"bar corner", bar, 0, 0, 0.0f, 0.0f},
        {"bar opposite corner", bar, 15, 15, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Alpha(c.Sprite, c.X, c.Y), c.Alpha, c.Tolerance) << c.What;
    }
}

TEST(SpriteFactoryTest, VignetteIsClearWithinFortyFivePercentOfTheRadius) {
    const auto vignette = SpriteFactory::MakeVignette(256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Distance as a fraction of the half width, so the clear area reaches 0.45 * 128 =
            // 57.6 pixels from the middle.
            const float r = (Centre(x, y) - Vector2{128, 128}).Length() / 128.0f;
            if (r < 0.45f) {
                ASSERT_EQ(vignette->GetTexture()->GetPixel(x, y).a, 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(vignette->GetTexture()->GetPixel(0, 128).r, 0); // black, not white
}

TEST(SpriteFactoryTest, SpritesAreCentredAtOneHundredPixelsPerUnitWithTheirBorder) {
    const struct {
        const char* What;
        SpritePtr Sprite;
        int Size;
        float Border;
    } cases[] = {
        {"disc", SpriteFactory::MakeDisc(64), 64, 8.0f},
        {"gear", SpriteFactory::MakeGear(96), 96, 8.0f},
        {"piece", SpriteFactory::MakeO(128, PieceStyle::Gem), 128, 8.0f},
        {"rounded rect", SpriteFactory::MakeRoundedRect(48, 18), 48, 18.0f},
        {"cell tile", SpriteFactory::MakeCellTile(48, 18), 48, 18.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto& tex = *c.Sprite->GetTexture();
        EXPECT_EQ(tex.Width(), c.Size);
        EXPECT_EQ(tex.Height(), c.Size);
        EXPECT_EQ(c.Sprite->PixelRect(),
                  (Platform::Rect{0, 0, static_cast<float>(c.Size), static_cast<float>(c.Size)}));
        EXPECT_EQ(c.Sprite->Pivot(), (Vector2{0.5f, 0.5f}));
        EXPECT_EQ(c.Sprite->PixelsPerUnit(), 100.0f);
        EXPECT_EQ(c.Sprite->Border(), (Platform::SpriteBorder{c.Border, c.Border, c.Border, c.Border}));
        // Painted completely, then applied exactly once (a new texture starts at version 1).
        EXPECT_EQ(tex.Version(), 2u);
    }
}

TEST(SpriteFactoryTest, CellTileBrightensFromBottomToTopInsideTheRoundedAlpha) {
    const auto tile = SpriteFactory::MakeCellTile(48, 18);
    // The same arguments as the tile's, because the two alphas are compared byte for byte below.
    // Brightness is sampled only at the two ends of the middle column: 0.88 * 255 = 224.4 is
    // stored as 224.
    const auto panel = SpriteFactory::MakeRoundedRect(48, 18);
    EXPECT_EQ(tile->GetTexture()->GetPixel(24, 0).r, 224); // 0.88
    EXPECT_EQ(tile->GetTexture()->GetPixel(24, 47).r, 255);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            ASSERT_EQ(tile->GetTexture()->GetPixel(x, y).a, panel->GetTexture()->GetPixel(x, y).a);
        }
    }
}

// Width of the stroke of an X's rising diagonal, measured along row `y` between the two
// points where alpha crosses one half; the stroke is at 45 degrees, so the row crosses it
// sqrt(2) times wider than it is.
float RisingStrokeWidth(const SpritePtr& x, int y) {
    std::vector<float> crossings;
    // Only the left half is searched. At row 44 of a 128 pixel X the rising Clay stroke covers
    // about columns 28 to 61, while the falling one is centred near 83 and would add crossings of
    // its own. A much higher row would push the rising stroke out of this range.
    for (int col = 0; col + 1 < 64; ++col) {
        const float a0 = Alpha(x, col, y);
        const float a1 = Alpha(x, col + 1, y);
        if ((a0 < 0.5f) != (a1 < 0.5f)) {
            // Places the crossing between two columns by linear interpolation: alpha 0.3 then 0.7
            // gives col + 0.5. The offset from column to pixel centre is left out because it
            // cancels when the crossings are subtracted.
            crossings.push_back(static_cast<float>(col) + (0.5f - a0) / (a1 - a0));
        }
    }
    // Without exactly one way in and one way out there is no width to report; -1 is far from any
    // expected width, so the caller's check fails.
    if (crossings.size() != 2) {
        return -1.0f;
    }
    return (crossings[1] - crossings[0]) / std::numbers::sqrt2_v<float>;
}

TEST(SpriteFactoryTest, ClayCrossesAreDrawnWiderThanOthers) {
    const struct {
        PieceStyle Style;
        float Width;
    } cases[] = {{PieceStyle::Clay, 23.04f}, {PieceStyle::Neon, 19.84f}, {PieceStyle::Gem, 19.84f}};
    for (const auto& c : cases) {
        const auto x = SpriteFactory::MakeX(128, c.Style);
        EXPECT_NEAR(RisingStrokeWidth(x, 44), c.Width, 0.15f) << static_cast<int>(c.Style);
    }
}

TEST(SpriteFactoryTest, NeonKeepsAFaintHaloOutsideTheStrokeClayHasNone) {
    const auto neon = SpriteFactory::MakeX(128, PieceStyle::Neon);
    const auto clay = SpriteFactory::MakeX(128, PieceStyle::Clay);
    const float neonHalf = 0.155f * 128.0f / 2.0f;
    const float clayHalf = 0.18f * 128.0f / 2.0f;
    const float haloReach = 0.19f * 128.0f;
    int neonHaloPixels = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const float d = XSkeletonDistance(128, x, y);
            // Half of the 2.4 wide edge ramp lies outside the stroke, so Clay must be fully clear
            // from 11.52 + 1.2 = 12.72 on.
            if (d >= clayHalf + 1.2f) {
                ASSERT_EQ(Alpha(clay, x, y), 0.0f) << x << "," << y;
            }
            if (d >= haloReach) {
                ASSERT_EQ(Alpha(neon, x, y), 0.0f) << x << "," << y;
            }
            // Picks a thin band around 11.12, where the ramp of Neon's own stroke has just run
            // out, so the alpha left there is the halo's alone.
            if (std::abs(d - (neonHalf + 1.2f)) < 0.1f) {
                EXPECT_NEAR(Alpha(neon, x, y), 0.16f, 0.015f) << x << "," << y;
                EXPECT_EQ(Grey(neon, x, y), 1.0f) << "the halo is white";
                ++neonHaloPixels;
            }
        }
    }
    // If no pixel fell into the band, the checks above would pass without having run.
    EXPECT_GT(neonHaloPixels, 0);
}

TEST(SpriteFactoryTest, NeonCoreIsBrightestAndDarkensTowardsTheEdge) {
    const auto neon = SpriteFactory::MakeX(128, PieceStyle::Neon);
    const float half = 0.155f * 128.0f / 2.0f;
    // (44, 44) has its centre on the rising diagonal: v = 1.06 saturates to 255.
    EXPECT_EQ(neon->GetTexture()->GetPixel(44, 44).r, 255);
    EXPECT_EQ(Alpha(neon, 44, 44), 1.0f);
    int nearEdge = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const float d = XSkeletonDistance(128, x, y);
            if (d < half && d > half - 0.5f) {
                EXPECT_NEAR(Grey(neon, x, y), 0.8f, 0.02f) << x << "," << y;
                ++nearEdge;
            }
        }
    }
    EXPECT_GT(nearEdge, 0);
}

TEST(SpriteFactoryTest, GemIsDarkAtTheBottomAndBrightAtTheTop) {
    // Pixels on the skeleton near the bottom and near the top of each piece.
    const struct {
        const char* What;
        SpritePtr Piece;
        // Each pair mirrors about the middle of the piece: for the O, 27.5 and 100.5 are both 36.5
        // from 64, which leaves height as the difference.
        int BottomX, BottomY, TopX, TopY;
    } cases[] = {
        {"O", SpriteFactory::MakeO(128, PieceStyle::Gem), 64, 27, 64, 100},
        {"X", SpriteFactory::MakeX(128, PieceStyle::Gem), 30, 30, 97, 97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(Alpha(c.Piece, c.BottomX, c.BottomY), 1.0f);
        ASSERT_EQ(Alpha(c.Piece, c.TopX, c.TopY), 1.0f);
        EXPECT_LT(Grey(c.Piece, c.BottomX, c.BottomY) + 0.25f, Grey(c.Piece, c.TopX, c.TopY));
    }
}

TEST(SpriteFactoryTest, ShadeFollowsEachStyle) {
    const Vector2 anywhere{10.0f, 10.0f};
    const Vector2 lightSpot{0.4f * 128.0f, 0.64f * 128.0f};
    const struct {
        const char* What;
        PieceStyle Style;
        float D;
        int Y;
        Vector2 Pt;
        // V may exceed 1 here, as in 1.06 or 1.2; it saturates only when a pixel is stored. The
        // Gem rows climb from 0.56 at row 0 through 0.82 at 64 to 1.08 at 128, one past the last
        // pixel row and so the exact end of the ramp.
        float A, V;
    } cases[] = {
        {"neon skeleton", PieceStyle::Neon, 0.0f, 64, anywhere, 1.0f, 1.06f},
        {"neon halo", PieceStyle::Neon, 11.12f, 64, anywhere, 0.1620f, 1.0f},
        {"neon beyond the halo", PieceStyle::Neon, 30.0f, 64, anywhere, 0.0f, 1.0f},
        {"gem skeleton, bottom row", PieceStyle::Gem, 0.0f, 0, anywhere, 1.0f, 0.56f * 1.05f},
        {"gem skeleton, row 64", PieceStyle::Gem, 0.0f, 64, anywhere, 1.0f, 0.82f * 1.05f},
        {"gem outside, top", PieceStyle::Gem, 12.0f, 128, anywhere, 0.0726f, 1.08f},
        {"clay at the light spot, capped", PieceStyle::Clay, 0.0f, 64, lightSpot, 1.0f, 1.2f},
        {"clay far from the light", PieceStyle::Clay, 0.0f, 0, {128, 0}, 1.0f, 0.6f * 1.1f},
        {"clay on the edge", PieceStyle::Clay, 11.52f, 64, {128, 0}, 0.5f, 0.6f},
        {"flat outside", PieceStyle::Flat, 12.0f, 64, anywhere, 0.0f, 1.0f},
        {"flat on the edge", PieceStyle::Flat, 9.92f, 64, anywhere, 0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        // Clay's stroke is wider; its half width is used for its cases.
        const float half = c.Style == PieceStyle::Clay ? 11.52f : 9.92f;
        // Shade hands both results back through references. Starting from -1, a result left unset
        // would miss every expected value.
        float a = -1.0f;
        float v = -1.0f;
        SpriteFactory::Shade(c.Style, c.D, half, 128, 0, c.Y, c.Pt, a, v);
        EXPECT_NEAR(a, c.A, 0.002f) << c.What;
        EXPECT_NEAR(v, c.V, 0.002f) << c.What;
    }
}

TEST(SpriteFactoryTest, ORingsOuterEdgeStaysAtThirtySevenPercent) {
    for (const PieceStyle style : {PieceStyle::Clay, PieceStyle::Flat}) {
        const auto o = SpriteFactory::MakeO(128, style);
        // Along row 64, right of the centre: alpha crosses one half at 64 + 0.37 * 128.
        float edge = -1.0f;
        // Scans outwards from the hole and accepts only a fall from solid to clear, so the ring's
        // inner edge, where alpha rises, is passed over. If no fall is found, edge stays -1 and
        // the check fails.
        for (int x = 64; x + 1 < 128; ++x) {
            const float a0 = Alpha(o, x, 64);
            const float a1 = Alpha(o, x + 1, 64);
            if (a0 >= 0.5f && a1 < 0.5f) {
                // The 0.5 is needed here because this is an absolute position, not a difference of
                // two; the expected edge is 64 + 47.36 = 111.36.
                edge = static_cast<float>(x) + 0.5f + (0.5f - a0) / (a1 - a0);
            }
        }
        EXPECT_NEAR(edge, 64.0f + 0.37f * 128.0f, 0.1f) << static_cast<int>(style);
    }
}

TEST(SpriteFactoryTest, GearHasEightTeethAndAHole) {
    const auto gear = SpriteFactory::MakeGear(96);
    const float r = 0.3f * 96.0f;
    int transitions = 0;
    constexpr int Steps = 720;
    auto solidAt = [&](int step) {
        // Half a degree per step moves about a quarter pixel at radius 28.8, too little to jump a
        // gap. The 0.01 offset keeps samples off the axis directions, where a coordinate would sit
        // on the pixel boundary at 48 and rounding would choose the side.
        const float theta = 2.0f * std::numbers::pi_v<float> * static_cast<float>(step) / Steps + 0.01f;
        const int x = static_cast<int>(std::floor(48.0f + r * std::cos(theta)));
        const int y = static_cast<int>(std::floor(48.0f + r * std::sin(theta)));
        return Alpha(gear, x, y) >= 0.5f;
    };
    for (int i = 0; i < Steps; ++i) {
        // The comparison adds 0 or 1, and the modulo closes the circle by comparing the last step
        // with the first. Eight teeth with an edge in and an edge out each give 16.
        transitions += solidAt(i) != solidAt((i + 1) % Steps);
    }
    EXPECT_EQ(transitions, 16);

    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            // The hole's radius is 12.48; taking off 1.2, half the edge ramp, leaves the pixels
            // that must be fully clear.
            if ((Centre(x, y) - Vector2{48, 48}).Length() < 0.13f * 96.0f - 1.2f) {
                ASSERT_EQ(Alpha(gear, x, y), 0.0f) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(Alpha(gear, 48 + 20, 48), 1.0f); // the solid body between hole and rim
}

} // namespace
} // namespace Zarvek::Client::Services
