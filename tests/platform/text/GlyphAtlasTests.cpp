/*
 * Renders real glyphs into atlas pages and inspects the pixels, both for an atlas with its own
 * pages and for one placed on a shared TextureAtlas. Looking up a face, size, glyph and bold flag
 * gives an entry with a page and a region, and MaxCoverage reads that region back from the page.
 * Pixels can be read as soon as a glyph is looked up, but a page's version moves on only when
 * changes are applied.
 */
#include "platform/text/GlyphAtlas.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/text/FontFixture.h"

namespace Zarvek::Platform {
namespace {

using GlyphAtlasTest = Testing::FontFixture;

// The largest alpha inside a glyph's region of its page.
int MaxCoverage(const GlyphAtlas::Entry& entry) {
    const Texture& page = *entry.page;
    // uv.x is a fraction of the page width, so multiplying gives back the texel column. Rounding
    // matters because the float product can land just below the whole number.
    const int x0 = static_cast<int>(std::lround(entry.uv.x * static_cast<float>(page.Width())));
    const int y0 = static_cast<int>(std::lround(entry.uv.y * static_cast<float>(page.Height())));
    int coverage = 0;
    for (int y = y0; y < y0 + entry.height; ++y) {
        for (int x = x0; x < x0 + entry.width; ++x) {
            const Color32 pixel = page.GetPixel(x, y);
            // Colour must be white everywhere, even where alpha is 0, so that only alpha carries
            // the glyph's shape.
            EXPECT_EQ(pixel.r, 255);
            EXPECT_EQ(pixel.g, 255);
            EXPECT_EQ(pixel.b, 255);
            coverage = std::max(coverage, static_cast<int>(pixel.a));
        }
    }
    return coverage;
}

TEST_F(GlyphAtlasTest, RendersAGlyphOnceAsWhiteCoverage) {
    GlyphAtlas atlas;
    FontFace& face = _sans->Face(false);
    const auto glyph = face.GlyphIndex(U'Ж');
    const auto& entry = atlas.Get(face, 32, glyph, false);
    ASSERT_NE(entry.page, nullptr);
    EXPECT_GT(entry.width, 10);
    EXPECT_GT(entry.height, 10);
    EXPECT_EQ(MaxCoverage(entry), 255);
    // Comparing addresses shows that the second lookup returned the stored entry rather than an
    // equal new one.
    EXPECT_EQ(&atlas.Get(face, 32, glyph, false), &entry);
    EXPECT_EQ(atlas.GlyphCount(), 1u);

    const auto& bold = atlas.Get(face, 32, glyph, true);
    // entry is read after another glyph was added, so references from Get have to stay valid as
    // the atlas grows.
    EXPECT_GT(bold.width, entry.width) << "synthetic bold is thicker";
    EXPECT_EQ(atlas.Get(face, 32, face.GlyphIndex(U' '), false).page, nullptr) << "a space has no pixels";
}

TEST_F(GlyphAtlasTest, AddsPagesWithoutMovingPackedGlyphs) {
    // At size 40 the letters A to Z do not fit on one 64-texel page, which forces new pages.
    GlyphAtlas atlas(64);
    FontFace& face = _sans->Face(false);
    // A copy, so the later comparison is against the original values and not the same stored
    // entry.
    const auto first = atlas.Get(face, 40, face.GlyphIndex(U'W'), false);
    const std::uint64_t version = first.page->Version();
    for (char32_t c = U'A'; c <= U'Z'; ++c) {
        atlas.Get(face, 40, face.GlyphIndex(c), false);
    }
    EXPECT_GT(atlas.PageCount(), 1u);
    const auto& again = atlas.Get(face, 40, face.GlyphIndex(U'W'), false);
    EXPECT_EQ(again.page, first.page);
    EXPECT_EQ(again.uv, first.uv);
    EXPECT_EQ(MaxCoverage(again), 255) << "later glyphs must not overwrite earlier ones";

    atlas.ApplyChanges();
    EXPECT_GT(first.page->Version(), version);
    // A glyph bigger than a page gets a page of its own.
    const auto& huge = atlas.Get(face, 200, face.GlyphIndex(U'M'), false);
    ASSERT_NE(huge.page, nullptr);
    EXPECT_GE(huge.page->Width(), huge.width);
    EXPECT_EQ(MaxCoverage(huge), 255);
}

TEST_F(GlyphAtlasTest, SharedAtlasHoldsGlyphsBesideOtherImagesInATransparentFrame) {
    TextureAtlas shared(256);
    const AtlasRegion icon = shared.Allocate(16, 16);
    // 256 is the 16 x 16 pixels of the icon, not the page size.
    shared.Write(icon, std::vector<Color32>(256, Color32{255, 0, 0, 255}));
    GlyphAtlas atlas(shared);
    FontFace& face = _sans->Face(false);
    const auto& entry = atlas.Get(face, 32, face.GlyphIndex(U'Ж'), false);
    ASSERT_EQ(entry.page, &shared.Page(0));
    EXPECT_EQ(MaxCoverage(entry), 255);
    EXPECT_EQ(atlas.PageCount(), 1u);
    // Around the bitmap, its own frame and the atlas padding: nothing a quad edge could
    // pick up, whatever the glyph's outermost coverage is.
    const int x0 = static_cast<int>(std::lround(entry.uv.x * 256.0f));
    const int y0 = static_cast<int>(std::lround(entry.uv.y * 256.0f));
    // Scans the glyph plus three texels on each side and skips the glyph itself. An icon texel
    // inside that ring would fail too, because its alpha is 255.
    for (int y = y0 - 3; y < y0 + entry.height + 3; ++y) {
        for (int x = x0 - 3; x < x0 + entry.width + 3; ++x) {
            if (x < x0 || y < y0 || x >= x0 + entry.width || y >= y0 + entry.height) {
                EXPECT_EQ(entry.page->GetPixel(x, y).a, 0) << "at (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(shared.Page(0).GetPixel(icon.texels.x + 8, icon.texels.y + 8), (Color32{255, 0, 0, 255}));
}

TEST_F(GlyphAtlasTest, TextEngineGivenAnAtlasLaysGlyphsOutOnItsPages) {
    TextureAtlas shared(512);
    TextEngine engine(_assets, shared);
    TextSettings settings;
    settings.font = engine.LoadFont("LiberationSans-Regular");
    settings.size = 30.0f;
    TextLayout layout;
    engine.Layout(settings, "Ход: Нолики", {400, 60}, 1.0f, layout);
    ASSERT_FALSE(layout.glyphs.empty());
    for (const auto& glyph : layout.glyphs) {
        EXPECT_EQ(glyph.atlas, &shared.Page(0));
    }
    // Applying is left to whoever draws from the shared atlas, once per frame.
    EXPECT_EQ(shared.Page(0).Version(), 1u);
    // The layout has already placed glyphs on the page, yet its version stays at 1 until this
    // call.
    shared.ApplyChanges();
    EXPECT_GT(shared.Page(0).Version(), 1u);
}

} // namespace
} // namespace Zarvek::Platform
