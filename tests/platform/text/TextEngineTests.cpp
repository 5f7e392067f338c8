/*
 * Checks how TextEngine loads fonts, measures text and lays it out as coloured glyph quads with
 * atlas coordinates. Most tests build settings with Settings, then compare PreferredSize results
 * with each other or with the layout that LayOut returns, so that expectations follow from the
 * font instead of fixed numbers. Bounds reduces a layout to one rectangle for the placement tests.
 * The engine, the sans font and the resource folder come from the fixture.
 */
#include "platform/text/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/text/FontFixture.h"

namespace Zarvek::Platform {
namespace {

using Testing::FontFixture;

constexpr std::string_view Sentence = "Ход Х — крестики, затем нолики ставят свой знак";

// The rectangle covering every glyph quad of a layout.
Rect Bounds(const TextLayout& layout) {
    // The limits start inside out, so the first glyph replaces all four. The layout must hold at
    // least one glyph for the result to mean anything.
    float xMin = std::numeric_limits<float>::max();
    float yMin = xMin;
    float xMax = -xMin;
    float yMax = -xMin;
    for (const auto& glyph : layout.glyphs) {
        xMin = std::min(xMin, glyph.quad.XMin());
        yMin = std::min(yMin, glyph.quad.YMin());
        xMax = std::max(xMax, glyph.quad.XMax());
        yMax = std::max(yMax, glyph.quad.YMax());
    }
    return {xMin, yMin, xMax - xMin, yMax - yMin};
}

class TextEngineTest : public FontFixture {
protected:
    TextSettings Settings(float size = 30.0f) const {
        TextSettings settings;
        settings.font = _sans;
        settings.size = size;
        return settings;
    }

    // The ppu value is pixels per layout unit: a quad 10 wide at ppu 1.5 covers 15 pixels.
    // Starting from a fresh layout keeps the calls independent.
    TextLayout LayOut(const TextSettings& settings, std::string_view text, Vector2 rect, float ppu = 1.0f) {
        TextLayout layout;
        _engine.Layout(settings, text, rect, ppu, layout);
        return layout;
    }
};

TEST_F(TextEngineTest, LoadsFontsByResourceNameAndReportsMissingOnesAsNull) {
    ASSERT_NE(_sans, nullptr);
    EXPECT_EQ(_sans->Name(), "LiberationSans-Regular");
    EXPECT_TRUE(_sans->HasBoldFace());
    EXPECT_TRUE(_sans->Face(true).IsBold());
    EXPECT_EQ(_engine.LoadFont("LiberationSans-Regular"), _sans) << "loaded once, shared";
    // This file exists but cannot be read as a font, which must give null just like a name with no
    // file.
    _folder.Write("fonts/Broken-Regular.ttf", "not a font");
    EXPECT_EQ(_engine.LoadFont("Righteous-Regular"), nullptr);
    EXPECT_EQ(_engine.LoadFont("Broken-Regular"), nullptr);
    // The path leads out of the folder and back in. It must still give null, so a font name cannot
    // be used as a path.
    EXPECT_EQ(_engine.LoadFont("../fonts/LiberationSans-Regular"), nullptr);
}

TEST_F(TextEngineTest, DefaultFontIsASystemSansSerifWithCyrillic) {
    const auto fallback = _engine.DefaultFont();
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback->Face(false).GlyphIndex(U'Ж'), 0u);
    EXPECT_EQ(_engine.DefaultFont(), fallback);

    // A label without a font measures and draws with the default.
    TextSettings settings = Settings();
    settings.font = nullptr;
    EXPECT_GT(_engine.PreferredSize(settings, "Меню", -1).x, 0.0f);
    EXPECT_EQ(LayOut(settings, "Меню", {200, 50}).glyphs.size(), 4u);
}

TEST_F(TextEngineTest, PreferredSizeGrowsWithTextLinesAndSize) {
    const TextSettings settings = Settings();
    const Vector2 one = _engine.PreferredSize(settings, "Ход", -1);
    const Vector2 longer = _engine.PreferredSize(settings, "Ход крестиков", -1);
    const Vector2 twoLines = _engine.PreferredSize(settings, "Ход\nХод", -1);
    EXPECT_GT(one.x, 0.0f);
    EXPECT_GT(longer.x, one.x);
    EXPECT_FLOAT_EQ(longer.y, one.y);
    EXPECT_FLOAT_EQ(twoLines.x, one.x);
    // Height is a line count times a line height, with no extra for the first or last line.
    EXPECT_NEAR(twoLines.y, 2.0f * one.y, 0.01f);
    // About 1.15 em per line for Liberation Sans.
    EXPECT_NEAR(one.y, 30.0f * 1.15f, 1.0f);

    const Vector2 doubled = _engine.PreferredSize(Settings(60.0f), "Ход", -1);
    EXPECT_NEAR(doubled.x, 2.0f * one.x, 0.01f);
    TextSettings spaced = settings;
    spaced.lineSpacing = 1.5f;
    // Spacing scales every line, the last one included: two lines of about 34.5 go from 69 to
    // 103.5.
    EXPECT_NEAR(_engine.PreferredSize(spaced, "Ход\nХод", -1).y, 1.5f * twoLines.y, 0.01f);
}

TEST_F(TextEngineTest, PreferredSizeOfNothingIsZero) {
    // Four ways to have nothing to measure: no text, only tags, size zero and a size that is not a
    // number. The height must be zero too, not that of one empty line.
    EXPECT_EQ(_engine.PreferredSize(Settings(), "", -1), Vector2());
    EXPECT_EQ(_engine.PreferredSize(Settings(), "<color=#FF0000></color>", -1), Vector2());
    EXPECT_EQ(_engine.PreferredSize(Settings(0.0f), "Ход", -1), Vector2());
    EXPECT_EQ(_engine.PreferredSize(Settings(std::numeric_limits<float>::quiet_NaN()), "Ход", -1), Vector2());
}

TEST_F(TextEngineTest, WrappingAtAWidthGivesMoreLinesNoWiderThanIt) {
    TextSettings settings = Settings();
    const Vector2 unwrapped = _engine.PreferredSize(settings, Sentence, -1);
    // At 40 percent of its full width the sentence needs at least 1 / 0.4 = 2.5 lines, so three or
    // more.
    const float width = unwrapped.x * 0.4f;
    const Vector2 wrapped = _engine.PreferredSize(settings, Sentence, width);
    EXPECT_LE(wrapped.x, width);
    EXPECT_GE(wrapped.y, 3.0f * unwrapped.y - 0.01f);
    // Feeding a measured width back in must not wrap. A rounding difference between measuring and
    // breaking would push the last word to a new line.
    EXPECT_EQ(_engine.PreferredSize(settings, Sentence, unwrapped.x), unwrapped) << "its own width fits";

    settings.wrap = false;
    EXPECT_EQ(_engine.PreferredSize(settings, Sentence, width), unwrapped);
    const TextLayout layout = LayOut(settings, "один\nдва", {10, 10});
    EXPECT_EQ(layout.lineCount, 2) << "explicit breaks break without wrapping";
}

TEST_F(TextEngineTest, LayoutWrapsAtTheRectangleWidthLikePreferredSize) {
    const TextSettings settings = Settings();
    const float width = _engine.PreferredSize(settings, Sentence, -1).x * 0.4f;
    const Vector2 preferred = _engine.PreferredSize(settings, Sentence, width);
    const TextLayout layout = LayOut(settings, Sentence, {width, 500});
    EXPECT_FLOAT_EQ(layout.size.y, preferred.y);
    // Dividing the wrapped height by the height of one line gives the number of lines the layout
    // must report.
    EXPECT_EQ(layout.lineCount,
              static_cast<int>(std::lround(preferred.y / _engine.PreferredSize(settings, "Х", -1).y)));
    // The slack is there because quads are rounded to whole pixels and need not match the advances
    // that wrapping uses.
    EXPECT_LE(Bounds(layout).XMax(), width + 2.0f);
}

TEST_F(TextEngineTest, TagsTakeNoRoomAndBoldIsAtLeastAsWide) {
    TextSettings settings = Settings();
    // Exact equality shows that text split by colour tags measures the same as the plain text.
    EXPECT_EQ(_engine.PreferredSize(settings, "<color=#FF0000>Счёт</color> <color=#00FF00AA>2</color>", -1),
              _engine.PreferredSize(settings, "Счёт 2", -1));
    settings.richText = false;
    EXPECT_GT(_engine.PreferredSize(settings, "<color=#FF0000>Счёт</color>", -1).x,
              _engine.PreferredSize(settings, "Счёт", -1).x);

    // This covers a font with a bold face, the one the shaper tests expect to have none, and the
    // system default.
    for (const auto& font : {_sans, _engine.LoadFont("Lonely-Regular"), _engine.DefaultFont()}) {
        TextSettings regular = Settings();
        regular.font = font;
        TextSettings bold = regular;
        bold.bold = true;
        EXPECT_GE(_engine.PreferredSize(bold, "Настройки", -1).x,
                  _engine.PreferredSize(regular, "Настройки", -1).x)
            << font->Name();
    }
}

// One alignment and how far it moves the block, as fractions of the space the text leaves free.
struct AlignmentCase {
    Alignment alignment;
    float horizontal; // fraction of the free width left of the text
    float vertical;   // fraction of the free height above it
};

TEST_F(TextEngineTest, PlacesTheTextBlockByTheNineAlignments) {
    const std::vector<AlignmentCase> cases{
        {Alignment::UpperLeft, 0, 0},          {Alignment::UpperCenter, 0.5f, 0},
        {Alignment::UpperRight, 1, 0},         {Alignment::MiddleLeft, 0, 0.5f},
        {Alignment::MiddleCenter, 0.5f, 0.5f}, {Alignment::MiddleRight, 1, 0.5f},
        {Alignment::LowerLeft, 0, 1},          {Alignment::LowerCenter, 0.5f, 1},
        {Alignment::LowerRight, 1, 1},
    };
    const Vector2 rect(300, 200);
    TextSettings settings = Settings();
    const TextLayout reference = LayOut(settings, "Ход", rect); // upper left
    const Rect ink = Bounds(reference);
    // The part of the rectangle the block does not fill. Alignment only decides how it is shared
    // out between the sides.
    const Vector2 free = rect - reference.size;
    EXPECT_NEAR(ink.XMin(), 0.0f, 3.0f);
    EXPECT_LE(ink.YMax(), rect.y);
    // The y axis points up, so text at the top has its upper edge near rect.y.
    EXPECT_GT(ink.YMax(), rect.y - reference.size.y * 0.5f);
    for (const auto& c : cases) {
        settings.alignment = c.alignment;
        const Rect placed = Bounds(LayOut(settings, "Ход", rect));
        EXPECT_NEAR(placed.x - ink.x, free.x * c.horizontal, 1.0f) << static_cast<int>(c.alignment);
        // Moving down lowers y, hence the swapped order of subtraction. MiddleLeft must move the
        // text down by half the free height, LowerLeft by all of it.
        EXPECT_NEAR(ink.y - placed.y, free.y * c.vertical, 1.0f) << static_cast<int>(c.alignment);
        EXPECT_EQ(placed.Size(), ink.Size());
    }
}

TEST_F(TextEngineTest, AlignsEachLineOnItsOwn) {
    TextSettings settings = Settings();
    settings.alignment = Alignment::UpperRight;
    const TextLayout layout = LayOut(settings, "Х\nХодит", {300, 200});
    ASSERT_EQ(layout.glyphs.size(), 6u);
    // Glyph 0 is the whole first line and glyph 5 ends the second, as the line break has no glyph.
    // Aligning the block as one piece would leave the short line's right edge further left.
    EXPECT_NEAR(layout.glyphs[0].quad.XMax(), layout.glyphs[5].quad.XMax(), 2.0f);
}

TEST_F(TextEngineTest, TextTallerThanTheRectangleStaysVisible) {
    TextSettings settings = Settings();
    settings.alignment = Alignment::MiddleCenter;
    const std::string_view text = "раз\nдва\nтри\nчетыре";
    const TextLayout roomy = LayOut(settings, text, {300, 400});
    // Four lines of about 34.5 units make a block of 138 in a rectangle 20 high. It must stick out
    // above and below, centred on y = 10, with no glyph dropped.
    const TextLayout tight = LayOut(settings, text, {300, 20});
    EXPECT_EQ(tight.glyphs.size(), roomy.glyphs.size());
    const Rect ink = Bounds(tight);
    EXPECT_LT(ink.YMin(), 0.0f);
    EXPECT_GT(ink.YMax(), 20.0f);
    EXPECT_NEAR(ink.Center().y, 10.0f, 6.0f);
}

TEST_F(TextEngineTest, ColoursGlyphsByTheirTags) {
    TextSettings settings = Settings();
    settings.color = Color(0.1f, 0.2f, 0.3f, 1.0f);
    // The inner closing tag must return to red, not to the label's own colour, and the outer one
    // to the label's colour.
    const TextLayout layout =
        LayOut(settings, "a<color=#FF0000>b<color=#00FF0080>c</color>d</color>e<color=#zz>f", {800, 100});
    const Color red = Color::FromBytes(255, 0, 0);
    const Color green = Color::FromBytes(0, 255, 0, 128);
    // The malformed tag is text: "<color=#zz>" adds 11 glyphs before the "f".
    ASSERT_EQ(layout.glyphs.size(), 5u + 11u + 1u);
    EXPECT_EQ(layout.glyphs[0].color, settings.color);
    EXPECT_EQ(layout.glyphs[1].color, red);
    EXPECT_EQ(layout.glyphs[2].color, green);
    EXPECT_EQ(layout.glyphs[3].color, red);
    EXPECT_EQ(layout.glyphs[4].color, settings.color);
    EXPECT_EQ(layout.glyphs.back().color, settings.color);
}

TEST_F(TextEngineTest, GlyphQuadsLandOnWholePixels) {
    TextSettings settings = Settings(23.0f);
    for (const float ppu : {1.0f, 1.37f, 0.61f, 2.5f}) {
        for (const auto alignment : {Alignment::UpperLeft, Alignment::MiddleCenter, Alignment::LowerRight}) {
            settings.alignment = alignment;
            // At ppu 1.37 this rectangle is about 169.06 by 77.68 pixels, so centred and
            // lower-right text does not land on whole pixels by itself.
            const TextLayout layout = LayOut(settings, "Ход: Нолики — 12:7\nAVA ТЕКСТ", {123.4f, 56.7f}, ppu);
            ASSERT_FALSE(layout.glyphs.empty());
            for (const auto& glyph : layout.glyphs) {
                for (const float value : {glyph.quad.x, glyph.quad.y, glyph.quad.width, glyph.quad.height}) {
                    // Quads are in layout units, so they are scaled to pixels before the check.
                    // With position and size both whole, the far edges are whole as well.
                    const float pixels = value * ppu;
                    EXPECT_NEAR(pixels, std::round(pixels), 2e-3f) << "ppu " << ppu;
                }
            }
        }
    }
}

TEST_F(TextEngineTest, GlyphsPointAtCoveredAtlasPixels) {
    const TextLayout layout = LayOut(Settings(), "Ж", {100, 100}, 1.5f);
    ASSERT_EQ(layout.glyphs.size(), 1u);
    const auto& glyph = layout.glyphs[0];
    ASSERT_NE(glyph.atlas, nullptr);
    const Texture& page = *glyph.atlas;
    // The uv rectangle holds fractions of the page, so multiplying by the page size gives texels
    // back. Rounding removes the float error that a cast would turn into an off-by-one.
    const int x0 = static_cast<int>(std::lround(glyph.uv.x * static_cast<float>(page.Width())));
    const int y0 = static_cast<int>(std::lround(glyph.uv.y * static_cast<float>(page.Height())));
    const int width = static_cast<int>(std::lround(glyph.uv.width * static_cast<float>(page.Width())));
    const int height = static_cast<int>(std::lround(glyph.uv.height * static_cast<float>(page.Height())));
    EXPECT_EQ(static_cast<float>(width), std::round(glyph.quad.width * 1.5f)) << "one texel per pixel";
    int covered = 0;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            covered += page.GetPixel(x, y).a > 128 ? 1 : 0;
        }
    }
    // A uv rectangle pointing at the wrong place would mostly cover empty texels. A tenth is a low
    // bar that a letter's strokes clear.
    EXPECT_GT(covered, width * height / 10);
    EXPECT_GT(page.Version(), 1u) << "the page was marked for upload";
}

TEST_F(TextEngineTest, SurvivesInvalidInputs) {
    const TextSettings settings = Settings();
    EXPECT_GT(_engine.PreferredSize(settings, "ab\xFF\xC3", -1).x, 0.0f);
    // The glyphs are a, b, a replacement for FF, the valid pair C3 80 as one letter, and a
    // replacement for the cut-off E2: five.
    EXPECT_EQ(LayOut(settings, "ab\xFF\xC3\x80\xE2", {100, 50}).glyphs.size(), 5u);
    // Zero or infinite pixels per unit gives no usable glyph size, so the layout must come back
    // empty.
    EXPECT_TRUE(LayOut(settings, "Ход", {100, 50}, 0.0f).glyphs.empty());
    EXPECT_TRUE(LayOut(settings, "Ход", {100, 50}, std::numeric_limits<float>::infinity()).glyphs.empty());
    // A negative width cannot hold a glyph, yet all three must be there: the rectangle limits
    // lines, not what is drawn.
    EXPECT_EQ(LayOut(settings, "Ход", {-5, -5}).glyphs.size(), 3u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& glyph : LayOut(settings, "Ход", {nan, nan}).glyphs) {
        EXPECT_TRUE(std::isfinite(glyph.quad.x) && std::isfinite(glyph.quad.y));
    }
    // Text far larger than any glyph the atlas renders is still drawn at its size.
    const TextLayout huge = LayOut(Settings(500.0f), "Х", {100, 100}, 4.0f);
    // Size 500 at ppu 4 asks for 2000 pixels per em. The quad must keep the size asked for,
    // whatever size the atlas holds.
    ASSERT_EQ(huge.glyphs.size(), 1u);
    EXPECT_GT(huge.glyphs[0].quad.width, 200.0f);
}

TEST_F(TextEngineTest, LayoutReplacesWhatTheOutputHeld) {
    TextLayout layout;
    // The longer text goes first, so leftover glyphs or lines would show in the counts of the
    // second.
    _engine.Layout(Settings(), "длинный текст", {300, 50}, 1.0f, layout);
    _engine.Layout(Settings(), "ок", {300, 50}, 1.0f, layout);
    EXPECT_EQ(layout.glyphs.size(), 2u);
    EXPECT_EQ(layout.lineCount, 1);
}

} // namespace
} // namespace Zarvek::Platform
