/*
 * Pins down the built-in theme table and the colour rules computed from it. The table's order,
 * names and keys are compared with literal values, since a saved preference is just an index into
 * it. The remaining tests take themes from that table by position and check the derived values:
 * darkness, side colours, the faded colour of struck pieces and the rim.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/services/Themes.h"

namespace Zarvek::Client::Services {
namespace {

using Platform::Color;

void ExpectColorNear(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

struct ThemeFacts {
    std::string Name;
    std::string BgKey;
    PieceStyle Style;
    float Luminance;
    bool IsDark;
};

// The order is what the preference store keeps, so it is checked as a whole.
TEST(ThemesTest, TableHoldsTheFiveThemesInStoredOrder) {
    const ThemeFacts expected[] = {
        {"Neon", "neon", PieceStyle::Neon, 0.024f, true},
        {"Cyber Lime", "lime", PieceStyle::Neon, 0.034f, true},
        {"Royale", "royale", PieceStyle::Gem, 0.071f, true},
        {"Obsidian", "obsidian", PieceStyle::Gem, 0.041f, true},
        {"Terracotta", "terra", PieceStyle::Clay, 0.834f, false},
    };
    const auto& all = Themes::All();
    // This stops the test on a size mismatch, because the loop below indexes both tables with the
    // same counter.
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(all[i].Name, expected[i].Name);
        EXPECT_EQ(all[i].BgKey, expected[i].BgKey);
        EXPECT_EQ(all[i].Style, expected[i].Style);
        // The expected values are rounded to three decimals, which can be off by 0.0005, so the
        // tolerance sits just above that.
        EXPECT_NEAR(all[i].Luminance(), expected[i].Luminance, 0.0006f);
        EXPECT_EQ(all[i].IsDark(), expected[i].IsDark);
    }
}

TEST(ThemesTest, TableIsBuiltOnce) {
    // Comparing addresses shows that both calls return the same object, which lets callers keep a
    // reference to a theme, as the tests here do.
    EXPECT_EQ(&Themes::All(), &Themes::All());
}

TEST(ThemesTest, ColoursComeFromEightBitComponentsAndAreOpaque) {
    const Theme& terracotta = Themes::All()[4];
    ExpectColorNear(terracotta.Bg, {234.0f / 255.0f, 208.0f / 255.0f, 180.0f / 255.0f, 1.0f});
    for (const Theme& t : Themes::All()) {
        for (const Color c : {t.Bg, t.Surface, t.Surface2, t.CellA, t.CellB, t.Gap, t.X, t.O, t.Ink, t.Mut,
                              t.Strike, t.Accent, t.OnX}) {
            EXPECT_EQ(c.a, 1.0f) << t.Name;
        }
    }
}

TEST(ThemesTest, RoyaleSidesShareOneGold) {
    const Theme& royale = Themes::All()[2];
    EXPECT_EQ(royale.X, royale.O);
    ExpectColorNear(royale.X, Color::FromBytes(233, 200, 121));
}

TEST(ThemesTest, DarkFactorDoublesLuminanceUpToOne) {
    // Neon's luminance of about 0.024 gives a factor near 0.048, while Terracotta's 0.834 would
    // double to 1.668 and is held at 1.
    EXPECT_NEAR(Themes::All()[0].DarkFactor(), 2.0f * Themes::All()[0].Luminance(), 1e-6f);
    EXPECT_EQ(Themes::All()[4].DarkFactor(), 1.0f);
}

TEST(ThemesTest, PieceAndStoneColoursFollowTheSide) {
    const Theme& neon = Themes::All()[0];
    // The side checks below could not tell X from O in a theme where both share a colour, as
    // Royale does.
    ASSERT_NE(neon.X, neon.O);
    EXPECT_EQ(neon.PieceColor(Core::Player::X), neon.X);
    EXPECT_EQ(neon.PieceColor(Core::Player::O), neon.O);

    // The side follows the magnitude, 1 for X and 2 for O, and a negative sign leaves it
    // unchanged. An empty cell, 0, falls to the O colour.
    const struct {
        int Cell;
        bool IsX;
    } cases[] = {{1, true}, {-1, true}, {2, false}, {-2, false}, {0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(neon.StoneColor(c.Cell), c.IsX ? neon.X : neon.O) << "cell " << c.Cell;
    }
}

TEST(ThemesTest, DeadFadesSixtyPercentTowardsSurfaceAndStaysOpaque) {
    for (const Theme& t : Themes::All()) {
        SCOPED_TRACE(t.Name);
        const Color dead = t.Dead(t.X);
        EXPECT_EQ(dead.a, 1.0f);
        // For Neon the red channel goes from 255 towards 13: 255 + (13 - 255) x 0.6 = 109.8, still
        // on the 0 to 255 scale.
        EXPECT_NEAR(dead.r, t.X.r + (t.Surface.r - t.X.r) * 0.6f, 1e-6f);
        EXPECT_NEAR(dead.b, t.X.b + (t.Surface.b - t.X.b) * 0.6f, 1e-6f);
    }
    // Alpha moves too, so a translucent colour gains opacity from the opaque surface.
    EXPECT_NEAR(Themes::All()[0].Dead(Color{1.0f, 1.0f, 1.0f, 0.0f}).a, 0.6f, 1e-6f);
}

TEST(ThemesTest, RimIsOWithTheGivenAlpha) {
    const Theme& obsidian = Themes::All()[3];
    ExpectColorNear(obsidian.Rim(0.25f), {obsidian.O.r, obsidian.O.g, obsidian.O.b, 0.25f});
}

} // namespace
} // namespace Zarvek::Client::Services
