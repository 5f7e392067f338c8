/*
 * Exercises an atlas that hands out padded regions on shared pages, both directly through Allocate
 * and Write and through Place, which copies a whole texture. Pixels written to a region become a
 * new page version only at ApplyChanges, so upload checks depend on that order. Released space can
 * be handed out again, and the tests compare slots to see when that happens. Small helpers make
 * recognisable images and read page texels relative to a region.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/TextureAtlas.h"

namespace Zarvek::Platform {
namespace {

constexpr Color32 Red{255, 0, 0, 255};
constexpr Color32 Blue{0, 0, 255, 255};

// A texture whose every texel differs: red counts columns, green rows, so a texel read
// back from a page says where in the image it came from.
std::unique_ptr<Texture> Numbered(int width, int height) {
    auto texture = std::make_unique<Texture>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts wrap at 256, so texels stay distinct only while neither side is longer
            // than that.
            texture->SetPixel(x, y,
                              Color32{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255});
        }
    }
    return texture;
}

std::unique_ptr<Texture> Solid(int size, Color32 colour) {
    auto texture = std::make_unique<Texture>(size, size);
    // Fill does not publish the pixels as a new version. Tests that need the version to move call
    // Apply themselves.
    texture->Fill(colour);
    return texture;
}

Color32 PageTexel(const AtlasRegion& region, int x, int y) {
    // Coordinates count from the image corner, so -1 or a value equal to the image size reads the
    // padding around it.
    return region.page->GetPixel(region.texels.x + x, region.texels.y + y);
}

TEST(TextureAtlasTest, RegionsOfMixedSizesKeepTheirPaddingApartAndFillANewPageWhenFull) {
    TextureAtlas atlas(256);
    std::vector<AtlasRegion> regions;
    for (int i = 0; i < 60; ++i) {
        // Widths run from 8 to 57 and heights from 8 to 47, in a fixed sequence that mixes large
        // and small.
        const int w = 8 + (i * 37) % 50;
        const int h = 8 + (i * 23) % 40;
        regions.push_back(atlas.Allocate(w, h));
        const AtlasRegion& r = regions.back();
        EXPECT_EQ(r.texels.width, w);
        EXPECT_EQ(r.texels.height, h);
        EXPECT_EQ(r.page, &atlas.Page(r.pageIndex));
        // The texels describe the image alone. Growing them by the padding on all four sides gives
        // the area that must not be shared, and the slot has to hold all of it.
        const TexelRect ring{r.texels.x - TextureAtlas::Padding, r.texels.y - TextureAtlas::Padding,
                             w + 2 * TextureAtlas::Padding, h + 2 * TextureAtlas::Padding};
        EXPECT_TRUE(r.slot.Contains(ring)) << "region " << i << " has its padding inside its slot";
        EXPECT_TRUE(r.page->Bounds().Contains(r.slot));
        // The uv values are fractions of the page, so multiplying by the page size of 256 has to
        // give the texel position back, within float rounding.
        EXPECT_NEAR(r.uv.x * 256.0f, static_cast<float>(r.texels.x), 1e-3f);
        EXPECT_NEAR(r.uv.height * 256.0f, static_cast<float>(h), 1e-3f);
    }
    EXPECT_GT(atlas.PageCount(), 1u) << "60 regions of about 33 x 28 texels overflow a 256 page";
    for (std::size_t i = 0; i < regions.size(); ++i) {
        for (std::size_t j = i + 1; j < regions.size(); ++j) {
            // Slots on different pages may have the same coordinates without touching, so only
            // regions of one page are compared.
            if (regions[i].pageIndex == regions[j].pageIndex) {
                EXPECT_FALSE(regions[i].slot.Overlaps(regions[j].slot)) << i << " and " << j;
            }
        }
    }
}

TEST(TextureAtlasTest, AnImageLargerThanAPageGetsAPageOfItsOwnSize) {
    TextureAtlas atlas(64);
    const AtlasRegion region = atlas.Allocate(100, 30);
    // The padding comes on top of the image, so a page exactly 100 wide would still be too narrow.
    EXPECT_GE(region.page->Width(), 100 + 2 * TextureAtlas::Padding);
    EXPECT_TRUE(region.page->Bounds().Contains(region.slot));
}

TEST(TextureAtlasTest, WriteExtrudesEveryEdgeTexelIntoThePadding) {
    TextureAtlas atlas(128);
    atlas.Allocate(10, 10); // a neighbour, so the region under test is not at the page corner
    const auto image = Numbered(5, 3);
    const AtlasRegion region = atlas.Allocate(5, 3);
    atlas.Write(region, image->Pixels());
    constexpr int P = TextureAtlas::Padding;
    // The loops start in the padding before the image and end in the padding after it. For the 5 x
    // 3 image, the page texel at (-1, -1) has to repeat image texel (0, 0), and the one at (5, 3)
    // has to repeat (4, 2).
    for (int y = -P; y < 3 + P; ++y) {
        for (int x = -P; x < 5 + P; ++x) {
            // What sampling the image alone with clamped edges reads there.
            const Color32 clamped = image->GetPixel(x, y);
            EXPECT_EQ(PageTexel(region, x, y), clamped) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST(TextureAtlasTest, WriteRefusesPixelsOfTheWrongSizeAndRegionsOfAnotherAtlas) {
    TextureAtlas atlas(64);
    TextureAtlas other(64);
    const AtlasRegion region = atlas.Allocate(4, 4);
    // One short of the 4 x 4 = 16 texels the region needs.
    const std::vector<Color32> tooFew(15);
    EXPECT_THROW(atlas.Write(region, tooFew), std::invalid_argument);
    const std::vector<Color32> right(16);
    // The pixel count is right and both atlases have the same page size, so ownership of the
    // region is the only reason to refuse.
    EXPECT_THROW(other.Write(region, right), std::invalid_argument);
    EXPECT_THROW(atlas.Allocate(0, 4), std::invalid_argument);
    EXPECT_THROW(TextureAtlas(8), std::invalid_argument);
}

TEST(TextureAtlasTest, ApplyChangesUploadsOnlyTheWrittenPartOfAPage) {
    TextureAtlas atlas(256);
    const AtlasRegion a = atlas.Allocate(8, 8);
    atlas.Write(a, std::vector<Color32>(64, Red));
    atlas.ApplyChanges();
    const Texture& page = *a.page;
    // Taken after the first ApplyChanges, so the checks below measure only what the second region
    // adds.
    const std::uint64_t uploaded = page.Version();

    const AtlasRegion b = atlas.Allocate(8, 8);
    atlas.Write(b, std::vector<Color32>(64, Blue));
    atlas.ApplyChanges();
    // One ApplyChanges has to move the version by one, however many texels were written.
    EXPECT_EQ(page.Version(), uploaded + 1);
    EXPECT_EQ(page.ChangedSince(uploaded), b.slot) << "b and its padding, nothing else";
    atlas.ApplyChanges();
    EXPECT_EQ(page.Version(), uploaded + 1) << "nothing written, nothing to upload";
}

TEST(TextureAtlasTest, PlaceCopiesATextureOnceAndAgainOnlyWhenItsVersionMoves) {
    TextureAtlas atlas(256);
    const auto texture = Solid(16, Red);
    const AtlasRegion* region = atlas.Place(*texture);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(PageTexel(*region, 3, 3), Red);
    // Copied by value, because the pointer may lead to the same region object later and would then
    // be compared with itself.
    const TexelRect where = region->texels;
    // With an unchanged version, Place returns the very same region pointer and not a second copy.
    EXPECT_EQ(atlas.Place(*texture), region);

    texture->Fill(Blue);
    EXPECT_EQ(PageTexel(*atlas.Place(*texture), 3, 3), Red) << "painted but not applied: not copied";
    texture->Apply();
    region = atlas.Place(*texture);
    EXPECT_EQ(PageTexel(*region, 3, 3), Blue);
    EXPECT_EQ(PageTexel(*region, -1, -1), Blue) << "the padding follows";
    EXPECT_EQ(region->texels, where) << "a region never moves";
    EXPECT_EQ(atlas.PlacedTextureCount(), 1u);
}

// One texture that the atlas must leave standalone.
struct StandaloneCase {
    const char* name;
    int width;
    int height;
    bool allowed;
};

void PrintTo(const StandaloneCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the standalone table on a default-sized atlas.
class StandaloneTexture : public testing::TestWithParam<StandaloneCase> {};

TEST_P(StandaloneTexture, IsNotPlaced) {
    const StandaloneCase& c = GetParam();
    TextureAtlas atlas;
    Texture texture(c.width, c.height);
    texture.SetAtlasAllowed(c.allowed);
    EXPECT_EQ(atlas.Place(texture), nullptr);
    // A refused texture must not open a page. This also relies on a new atlas starting with none.
    EXPECT_EQ(atlas.PageCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StandaloneTexture,
                         testing::Values(StandaloneCase{"Wide", TextureAtlas::MaxPlacedSize + 1, 8, true},
                                         StandaloneCase{"Tall", 8, TextureAtlas::MaxPlacedSize + 1, true},
                                         StandaloneCase{"NotAllowed", 16, 16, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextureAtlasTest, TexturesTooLargeForASmallPageAndPagesThemselvesStayStandalone) {
    TextureAtlas atlas(64);
    Texture large(62, 8);
    EXPECT_EQ(atlas.Place(large), nullptr) << "62 plus padding does not fit a 64 page";
    Texture small(8, 8);
    ASSERT_NE(atlas.Place(small), nullptr);
    // Page 0 exists because the small texture was placed just before. Accepting a page here would
    // copy an atlas page into an atlas.
    EXPECT_EQ(atlas.Place(atlas.Page(0)), nullptr);
    EXPECT_EQ(atlas.Place(*atlas.Place(small)->page), nullptr);
}

// A texture destroyed and another made in its place, with the sweep between them or not:
// the new one must always show its own pixels, never the old copy.
class DestroyedTexture : public testing::TestWithParam<bool> {};

TEST_P(DestroyedTexture, NeverLendsItsRegionToTheNextTextureUncopied) {
    const bool sweptBetween = GetParam();
    TextureAtlas atlas(256);
    auto old = Solid(16, Red);
    old->Apply(); // the new texture below will have the same version as this one
    const TexelRect oldPlace = atlas.Place(*old)->texels;
    // The next texture may be allocated at this same address. With an equal version as well,
    // neither address nor version could then tell the two apart.
    old.reset();
    if (sweptBetween) {
        atlas.ReleaseDestroyedTextures();
        EXPECT_EQ(atlas.PlacedTextureCount(), 0u);
    }
    auto fresh = Solid(16, Blue);
    fresh->Apply();
    const AtlasRegion* region = atlas.Place(*fresh);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(PageTexel(*region, 8, 8), Blue);
    // The image covers 0 to 15, so (16, 16) is the first padding texel beyond its far corner.
    EXPECT_EQ(PageTexel(*region, 16, 16), Blue) << "padding of the new image, not the old";
    if (sweptBetween) {
        EXPECT_EQ(region->texels, oldPlace) << "the space given back is used again";
    } else {
        EXPECT_FALSE(region->slot.Overlaps(oldPlace)) << "not yet given back: still the old one's";
    }
    // Whether or not the old texture was swept earlier, only the fresh one may still be counted
    // after this.
    atlas.ReleaseDestroyedTextures();
    EXPECT_EQ(atlas.PlacedTextureCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sweep, DestroyedTexture, testing::Bool(),
                         [](const auto& info) { return info.param ? "SweptBetween" : "NotSweptYet"; });

TEST(TextureAtlasTest, ReleasedSpaceGoesOnlyToImagesOfAboutItsSize) {
    TextureAtlas atlas(256);
    const AtlasRegion big = atlas.Allocate(40, 40);
    atlas.Release(big);
    atlas.Release(big); // twice changes nothing
    const AtlasRegion tiny = atlas.Allocate(4, 4);
    EXPECT_FALSE(tiny.slot.Overlaps(big.slot)) << "a tiny image would waste the slot";
    // 36 x 38 is close enough to the released 40 x 40 to take over its slot whole, with the slot
    // keeping its original size.
    const AtlasRegion similar = atlas.Allocate(36, 38);
    EXPECT_EQ(similar.slot, big.slot);
    // If the second Release had listed the slot again, this request would receive it as well and
    // two images would share texels.
    const AtlasRegion another = atlas.Allocate(36, 38);
    EXPECT_FALSE(another.slot.Overlaps(big.slot)) << "a slot goes to one image only";
}

TEST(TextureAtlasTest, WhiteRegionIsOpaqueWhiteAndSurvivesRelease) {
    TextureAtlas atlas(64);
    const AtlasRegion white = atlas.White();
    for (int y = -TextureAtlas::Padding; y < white.texels.height + TextureAtlas::Padding; ++y) {
        for (int x = -TextureAtlas::Padding; x < white.texels.width + TextureAtlas::Padding; ++x) {
            EXPECT_EQ(PageTexel(white, x, y), (Color32{255, 255, 255, 255}));
        }
    }
    atlas.Release(white);
    // A request of exactly the white region's size would be the best match for its slot, so it
    // would land there if the release had taken effect.
    EXPECT_FALSE(atlas.Allocate(white.texels.width, white.texels.height).slot.Overlaps(white.slot));
    EXPECT_EQ(atlas.White().slot, white.slot);
}

} // namespace
} // namespace Zarvek::Platform
