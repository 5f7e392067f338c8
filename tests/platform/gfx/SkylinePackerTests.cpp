/*
 * Checks where a packer puts rectangles inside a fixed area and when it refuses them. Each test
 * feeds sizes to one SkylinePacker and reads the optional rectangle that comes back, where an
 * empty result means no room or an unusable size. Earlier insertions shape later answers, so the
 * order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/SkylinePacker.h"

namespace Zarvek::Platform {
namespace {

// Every pair of placed rectangles apart and every one inside the area.
void ExpectDisjointInside(const std::vector<TexelRect>& placed, int width, int height) {
    const TexelRect area{0, 0, width, height};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_TRUE(area.Contains(placed[i])) << "rectangle " << i;
        // Starting at i + 1 tests each pair once and never a rectangle against itself.
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            EXPECT_FALSE(placed[i].Overlaps(placed[j])) << "rectangles " << i << " and " << j;
        }
    }
}

TEST(SkylinePackerTest, EqualSquaresTileTheAreaExactlyAndThenItIsFull) {
    SkylinePacker packer(256, 256);
    std::vector<TexelRect> placed;
    // 256 / 32 = 8 squares per side, so 64 squares use up every texel and even a 1 x 1 request has
    // to fail afterwards.
    for (int i = 0; i < 64; ++i) {
        const auto rect = packer.Insert(32, 32);
        ASSERT_TRUE(rect.has_value()) << "square " << i;
        placed.push_back(*rect);
    }
    ExpectDisjointInside(placed, 256, 256);
    EXPECT_FALSE(packer.Insert(1, 1).has_value());
}

TEST(SkylinePackerTest, MixedSizesInAnyOrderNeverOverlapAndFillMostOfTheArea) {
    SkylinePacker packer(512, 512);
    std::vector<TexelRect> placed;
    std::uint32_t seed = 12345;
    long long area = 0;
    // Sprite-like and glyph-like sizes, until the first one that does not fit.
    while (true) {
        // Unsigned arithmetic wraps, and the fixed seed gives the same sizes on every run. The
        // sizes come from the higher bits because the low bits of such a generator repeat quickly.
        seed = seed * 1664525u + 1013904223u;
        // The remainder is 0 to 89, so each side is 6 to 95 texels, well below the 512 of the
        // area.
        const int w = 6 + static_cast<int>((seed >> 8) % 90);
        const int h = 6 + static_cast<int>((seed >> 20) % 90);
        const auto rect = packer.Insert(w, h);
        if (!rect) {
            break;
        }
        EXPECT_EQ(rect->width, w);
        EXPECT_EQ(rect->height, h);
        placed.push_back(*rect);
        area += rect->Area();
    }
    ExpectDisjointInside(placed, 512, 512);
    // The threshold is 60 percent of 262144 texels, 157286 after integer division.
    EXPECT_GT(area, 512 * 512 * 6 / 10) << "a skyline that loses runs wastes the page";
}

TEST(SkylinePackerTest, RefusesEmptyAndOversizedRectangles) {
    SkylinePacker packer(64, 64);
    EXPECT_FALSE(packer.Insert(0, 5).has_value());
    EXPECT_FALSE(packer.Insert(5, -1).has_value());
    EXPECT_FALSE(packer.Insert(65, 10).has_value());
    EXPECT_FALSE(packer.Insert(10, 65).has_value());
    // A request for the full area still succeeds at the origin, which shows that the refused ones
    // took no space.
    EXPECT_EQ(packer.Insert(64, 64), (TexelRect{0, 0, 64, 64}));
}

TEST(SkylinePackerTest, ANarrowGapLeftBesideATallRectangleIsFilledLater) {
    SkylinePacker packer(100, 100);
    EXPECT_EQ(packer.Insert(60, 80), (TexelRect{0, 0, 60, 80}));
    EXPECT_EQ(packer.Insert(40, 30), (TexelRect{60, 0, 40, 30}));
    // Lowest top wins: beside the tall one, not above it.
    EXPECT_EQ(packer.Insert(40, 50), (TexelRect{60, 30, 40, 50}));
    // Both columns now end at 80, the right one as 30 + 50, so the full width is level and a strip
    // 20 high fills the area to exactly 100.
    EXPECT_EQ(packer.Insert(100, 20), (TexelRect{0, 80, 100, 20}));
    EXPECT_FALSE(packer.Insert(1, 1).has_value());
}

} // namespace
} // namespace Zarvek::Platform
