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
    const int x0 = static_cast<int>(std::lround(entry.uv.x * static_cast<float>(page.Width())));
    const int y0 = static_cast<int>(std::lround(entry.uv.y * static_cast<float>(page.Height())));
    int coverage = 0;
    for (int y = y0; y < y0 + entry.height; ++y) {
        for (int x = x0; x < x0 + entry.width; ++x) {
            const Color32 pixel = page.GetPixel(x, y);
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
    EXPECT_EQ(&atlas.Get(face, 32, glyph, false), &entry);
    EXPECT_EQ(atlas.GlyphCount(), 1u);

    const auto& bold = atlas.Get(face, 32, glyph, true);
    EXPECT_GT(bold.width, entry.width) << "synthetic bold is thicker";
    EXPECT_EQ(atlas.Get(face, 32, face.GlyphIndex(U' '), false).page, nullptr) << "a space has no pixels";
}

TEST_F(GlyphAtlasTest, AddsPagesWithoutMovingPackedGlyphs) {
    GlyphAtlas atlas(64);
    FontFace& face = _sans->Face(false);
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

} // namespace
} // namespace Zarvek::Platform
