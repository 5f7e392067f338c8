/*
 * Checks the glyphs, advances and paragraphs that Shaper::Shape makes from UTF-8 text with real
 * fonts. The fixture provides the engine and the sans font, and each test shapes short strings and
 * compares the result with glyph ids or advances taken from the same font, so few font-specific
 * numbers are written down.
 */
#include "platform/text/Shaper.h"

#include <gtest/gtest.h>

#include "tests/platform/text/FontFixture.h"

namespace Zarvek::Platform {
namespace {

using ShaperTest = Testing::FontFixture;

TEST_F(ShaperTest, ShapesCyrillicWithRealGlyphsInBothFonts) {
    ASSERT_NE(_sans, nullptr);
    const auto fallback = _engine.DefaultFont();
    ASSERT_NE(fallback, nullptr);
    for (const auto& font : {_sans, fallback}) {
        for (const bool bold : {false, true}) {
            const ShapedText shaped = Shaper::Shape(*font, bold, "Ход Х — крестики", true);
            // The text is 16 characters but more bytes in UTF-8, so this count shows that
            // characters were decoded. Glyph 0, refused below, is the font's missing-glyph entry.
            ASSERT_EQ(shaped.glyphs.size(), 16u) << font->Name();
            for (const auto& glyph : shaped.glyphs) {
                EXPECT_NE(glyph.glyphId, 0u) << font->Name() << " cluster " << glyph.cluster;
            }
        }
    }
}

TEST_F(ShaperTest, AppliesKerning) {
    // "AV" is a kerned pair in Liberation Sans: closer than "A" and "V" apart.
    const auto pair = Shaper::Shape(*_sans, false, "AV", false);
    const auto a = Shaper::Shape(*_sans, false, "A", false);
    const auto v = Shaper::Shape(*_sans, false, "V", false);
    // Both advances are summed, so it does not matter which glyph of the pair carries the kerning.
    EXPECT_LT(pair.glyphs[0].advance + pair.glyphs[1].advance, a.glyphs[0].advance + v.glyphs[0].advance);
}

TEST_F(ShaperTest, ReplacesEachInvalidByteAndKeepsTheRest) {
    const auto shaped = Shaper::Shape(*_sans, false, "a\xFF\xC3z\xE2\x82", true);
    // U+FFFD is the standard replacement character. One is expected per bad byte, not one per
    // broken sequence.
    const auto replacement = _sans->Face(false).GlyphIndex(U'\uFFFD');
    // A, FF, C3 (not followed by a continuation byte), z, and the two bytes of a cut-off
    // three-byte sequence.
    ASSERT_EQ(shaped.glyphs.size(), 6u);
    EXPECT_EQ(shaped.glyphs[0].glyphId, _sans->Face(false).GlyphIndex(U'a'));
    EXPECT_EQ(shaped.glyphs[1].glyphId, replacement);
    EXPECT_EQ(shaped.glyphs[2].glyphId, replacement);
    EXPECT_EQ(shaped.glyphs[3].glyphId, _sans->Face(false).GlyphIndex(U'z'));
    EXPECT_EQ(shaped.glyphs[4].glyphId, replacement);
    EXPECT_EQ(shaped.glyphs[5].glyphId, replacement);
}

TEST_F(ShaperTest, SplitsParagraphsAtLineBreaksAndMarksSpaces) {
    // Line breaks make no glyphs: the three paragraphs hold 3, 0 and 1, and the empty one in the
    // middle must be kept.
    const auto shaped = Shaper::Shape(*_sans, false, "a b\n\nc", true);
    ASSERT_EQ(shaped.paragraphs.size(), 3u);
    EXPECT_EQ(shaped.paragraphs[0].end - shaped.paragraphs[0].begin, 3u);
    EXPECT_EQ(shaped.paragraphs[1].end - shaped.paragraphs[1].begin, 0u);
    EXPECT_EQ(shaped.paragraphs[2].end - shaped.paragraphs[2].begin, 1u);
    EXPECT_TRUE(shaped.glyphs[1].isSpace);
    EXPECT_FALSE(shaped.glyphs[0].isSpace);
}

TEST_F(ShaperTest, SyntheticBoldWidensGlyphsOnlyWithoutABoldFace) {
    const auto lonely = _engine.LoadFont("Lonely-Regular");
    ASSERT_NE(lonely, nullptr);
    EXPECT_FALSE(lonely->HasBoldFace());
    EXPECT_TRUE(_sans->HasBoldFace());
    const auto regular = Shaper::Shape(*lonely, false, "x", false);
    const auto bold = Shaper::Shape(*lonely, true, "x", false);
    EXPECT_TRUE(bold.syntheticBold);
    // The extra advance comes from the regular face, as this font has no bold one. The sans font
    // has one, so its bold text must not be widened.
    EXPECT_EQ(bold.glyphs[0].advance, regular.glyphs[0].advance + lonely->Face(false).SyntheticBoldAdvance());
    EXPECT_FALSE(Shaper::Shape(*_sans, true, "x", false).syntheticBold);
}

} // namespace
} // namespace Zarvek::Platform
