/*
 * Checks the kit's building blocks: rectangles, panels, labels, layout elements, fills and
 * shadows. The tests build nodes under the fixture's screen node and read the components back,
 * advancing a frame first where a laid-out rectangle is needed. The shadow tests also follow the
 * hook lists: a rounded panel with a shadow is painted at once and again when Reskin runs the
 * hooks. Google Test makes a new fixture for every test, so hook counts start from zero and a
 * changed theme does not carry over.
 */
#include <gtest/gtest.h>

#include "client/ui/UiKit.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/Node.h"
#include "platform/scene/Shadow.h"
#include "tests/client/ui/UiFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Platform::Color;
using Platform::Vector2;

using UiKitBuilders = UiFixture;

TEST_F(UiKitBuilders, StretchInsetsFromEachEdgeOfTheParent) {
    Platform::Node& rt = kit->NewRect("Inset", *screen);
    rt.SetPivot({0.2f, 0.8f}); // the insets do not depend on the pivot
    UiKit::Stretch(rt, 10, 20, 30, 40);
    driver.AdvanceFrames(1);

    // The insets were given as left 10, top 20, right 30 and bottom 40. The rectangle's y equals
    // the bottom inset, so canvas y is measured from the lower edge, and the size comes to 680 by
    // 1220.
    const Platform::Rect rect = driver.CanvasRect("Inset");
    EXPECT_FLOAT_EQ(rect.x, 10.0f);
    EXPECT_FLOAT_EQ(rect.y, 40.0f);
    EXPECT_FLOAT_EQ(rect.width, 720.0f - 10.0f - 30.0f);
    EXPECT_FLOAT_EQ(rect.height, 1280.0f - 20.0f - 40.0f);
}

TEST_F(UiKitBuilders, PanelIsAPlainImageOfTheColour) {
    const Color colour{0.1f, 0.2f, 0.3f, 0.4f};
    Platform::Image& panel = kit->Panel("Card", *screen, colour);
    EXPECT_EQ(panel.GetNode().Name(), "Card");
    EXPECT_EQ(panel.GetNode().Parent(), screen);
    // No sprite is set, so the colour alone makes up the panel; Rounded is what adds a sprite
    // later.
    EXPECT_EQ(panel.GetSprite(), nullptr);
    EXPECT_EQ(panel.GetColor(), colour);
}

TEST_F(UiKitBuilders, LabelsUseTheKitFontAndNeverWrap) {
    // The font is set before this test builds its own kit, so the result is the same whether a kit
    // reads the font when it is made or when it creates a label.
    sprites.Font = app.Text().DefaultFont();
    const UiKit fontKit(
        sprites, [] { return ThemeOf(ThemeId::Neon); }, reskinHooks, shadowHooks, host);
    const Color ink = ThemeOf(ThemeId::Neon).Ink;
    Platform::Label& label = fontKit.Label("Title", *screen, "Игра\nпо сети", 44, ink,
                                           Platform::Alignment::LowerLeft, FontStyle::Bold);

    EXPECT_EQ(label.GetFont(), sprites.Font);
    EXPECT_EQ(label.Text(), "Игра\nпо сети");
    EXPECT_FLOAT_EQ(label.FontSize(), 44.0f);
    EXPECT_EQ(label.GetColor(), ink);
    EXPECT_EQ(label.GetAlignment(), Platform::Alignment::LowerLeft);
    EXPECT_TRUE(label.Bold());
    EXPECT_FALSE(label.Wrap());
    EXPECT_EQ(label.Overflow(), Platform::Label::VerticalOverflow::Overflow);

    // A long text in a narrow box stays on its explicit lines: two lines, wider than the box.
    label.GetNode().SetSizeDelta({40, 20});
    // The height limits are 66 and 132, which fit two lines of size 44 at any line spacing between
    // 0.75 and 1.5. Wrapping into the 40-unit box would add lines and break the upper limit.
    EXPECT_GT(label.PreferredWidth(), 40.0f);
    EXPECT_GT(label.PreferredHeight(), 1.5f * 44.0f);
    EXPECT_LT(label.PreferredHeight(), 3.0f * 44.0f);

    const Platform::Label& plain =
        fontKit.Label("Caption", *screen, "x", 20, ink, Platform::Alignment::MiddleCenter, FontStyle::Normal);
    EXPECT_FALSE(plain.Bold());
}

TEST_F(UiKitBuilders, FixedHeightsSpacersAndIconsSetTheirLayoutValues) {
    Platform::Node& row = kit->NewRect("Row", *screen);
    UiKit::AddFixedHeight(row, 64);
    UiKit::AddFixedHeight(row, 72); // a second call changes the same element
    std::vector<Platform::LayoutElement*> elements;
    row.GetComponents(elements);
    // One element after two calls means the second call found the first one's element and
    // overwrote 64 with 72. The ASSERT also protects the indexing below.
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_FLOAT_EQ(elements[0]->MinHeight(), 72.0f);
    EXPECT_FLOAT_EQ(elements[0]->PreferredHeight(), 72.0f);
    // Only the height is fixed; the width stays unset so that the row's parent can still decide
    // it.
    EXPECT_FLOAT_EQ(elements[0]->MinWidth(), Platform::LayoutElement::Unset);

    Platform::Node& spacer = kit->AddSpacer(*screen, 18);
    EXPECT_EQ(spacer.Name(), "Spacer");
    // The layout element is the spacer's only component, so it takes up room without drawing
    // anything.
    EXPECT_EQ(spacer.ComponentCount(), 1u);
    EXPECT_FLOAT_EQ(spacer.GetComponent<Platform::LayoutElement>()->PreferredHeight(), 18.0f);

    const Color x = ThemeOf(ThemeId::Neon).X;
    Platform::Image& icon = kit->AddIcon(*screen, sprites.X.at(Services::PieceStyle::Neon), x, 124);
    const auto* element = icon.GetNode().GetComponent<Platform::LayoutElement>();
    EXPECT_EQ(icon.GetNode().Name(), "Icon");
    EXPECT_EQ(icon.GetNode().SizeDelta(), (Vector2{124, 124}));
    EXPECT_EQ(icon.GetSprite(), sprites.X.at(Services::PieceStyle::Neon));
    EXPECT_EQ(icon.GetColor(), x);
    EXPECT_TRUE(icon.PreserveAspect());
    // The size is stored both as the node's size and as these four layout values, so the icon
    // measures 124 whether or not a layout controls it.
    for (const float value :
         {element->MinWidth(), element->PreferredWidth(), element->MinHeight(), element->PreferredHeight()}) {
        EXPECT_FLOAT_EQ(value, 124.0f);
    }
}

TEST_F(UiKitBuilders, SecondaryFillLiftsDarkThemesAndSoftensTheLightOne) {
    const auto& neon = ThemeOf(ThemeId::Neon);
    const auto& terra = ThemeOf(ThemeId::Terracotta);
    // The dark theme moves 7% of the way from Surface2 to the ink, the light one 30% of the way to
    // Surface. A channel going from 0.2 towards 1.0 at 7%, for example, ends at 0.256.
    EXPECT_TRUE(ColorNear(UiKit::SecondaryFill(neon), Color::LerpUnclamped(neon.Surface2, neon.Ink, 0.07f)));
    EXPECT_TRUE(
        ColorNear(UiKit::SecondaryFill(terra), Color::LerpUnclamped(terra.Surface2, terra.Surface, 0.30f)));
    // Only the field changes and no hook runs, so a kit that had cached the Neon palette would
    // fail here.
    theme = ThemeId::Terracotta;
    EXPECT_TRUE(ColorNear(kit->SecondaryFill(), UiKit::SecondaryFill(terra))); // reads the getter
}

TEST_F(UiKitBuilders, ThemedShadowFollowsHowLightTheBackgroundIs) {
    Platform::Shadow& shadow = kit->NewRect("Card", *screen).AddComponent<Platform::Shadow>();
    struct Case {
        const char* What;
        Services::Theme Theme;
        float Alpha;
        float Drop;
    };
    // Blackening only the background of a Neon copy gives the dark end of the blend and shows that
    // the other palette colours play no part in it.
    Services::Theme black = ThemeOf(ThemeId::Neon);
    black.Bg = Color::Black();
    const auto& neon = ThemeOf(ThemeId::Neon);
    // With k for DarkFactor, the alpha is 0.5 - 0.26k and the drop is -5 + 2k. So k = 0 gives the
    // dark pair 0.5 and -5, k = 1 gives the light pair 0.24 and -3, and k = 0.5 would give 0.37
    // and -4. Despite its name, the factor grows as the background gets lighter.
    const Case cases[] = {
        {"Terracotta is light: the light values", ThemeOf(ThemeId::Terracotta), 0.24f, -3.0f},
        {"a black background: the dark values", black, 0.5f, -5.0f},
        {"Neon: a little way towards the light values", neon, 0.5f - 0.26f * neon.DarkFactor(),
         -5.0f + 2.0f * neon.DarkFactor()},
    };
    for (const Case& c : cases) {
        // The arguments are the alpha for dark and light backgrounds, then the drop for dark and
        // light ones.
        UiKit::PaintThemedShadow(&shadow, c.Theme, 0.5f, 0.24f, -5.0f, -3.0f);
        EXPECT_TRUE(ColorNear(shadow.EffectColor(), Color{0, 0, 0, c.Alpha})) << c.What;
        EXPECT_NEAR(shadow.EffectDistance().x, 0.0f, 1e-6f) << c.What;
        EXPECT_NEAR(shadow.EffectDistance().y, c.Drop, 1e-5f) << c.What;
    }
    EXPECT_NO_THROW(UiKit::PaintThemedShadow(nullptr, neon, 0.5f, 0.24f, -5.0f, -3.0f));
}

TEST_F(UiKitBuilders, RoundedShadowIsPaintedNowAndRepaintedAsAShadowHook) {
    Platform::Image& card = kit->Panel("Card", *screen, Color::White());
    kit->Rounded(card, true);
    EXPECT_EQ(card.GetSprite(), sprites.Round);
    EXPECT_EQ(card.GetType(), Platform::Image::Type::Sliced);
    const auto* shadow = card.GetNode().GetComponent<Platform::Shadow>();
    ASSERT_NE(shadow, nullptr);
    const float k = ThemeOf(ThemeId::Neon).DarkFactor();
    // Nothing has run the hooks yet, so this alpha comes from the painting Rounded does itself. It
    // uses the same 0.5 to 0.24 range as the table in the previous test.
    EXPECT_NEAR(shadow->EffectColor().a, 0.5f - 0.26f * k, 1e-6f);
    // The repaint goes into the shadow list and not the reskin list; the fixture runs the shadow
    // list second.
    EXPECT_EQ(shadowHooks->Count(), 1u);
    EXPECT_EQ(reskinHooks->Count(), 0u);

    Reskin(ThemeId::Terracotta);
    EXPECT_NEAR(shadow->EffectColor().a, 0.24f, 1e-6f);
    EXPECT_NEAR(shadow->EffectDistance().y, -3.0f, 1e-6f);

    Platform::Image& flat = kit->Panel("Swatch", *screen, Color::White());
    kit->Rounded(flat, false);
    EXPECT_EQ(flat.GetSprite(), sprites.Round);
    EXPECT_EQ(flat.GetNode().GetComponent<Platform::Shadow>(), nullptr);
    // Asking for no shadow adds neither the component nor a hook, so the count stays at the one
    // from the first card.
    EXPECT_EQ(shadowHooks->Count(), 1u);
}

TEST_F(UiKitBuilders, AShadowHookOfADestroyedPanelPaintsNothingAndIsDropped) {
    Platform::Image& kept = kit->Panel("Kept", *screen, Color::White());
    kit->Rounded(kept, true);
    Platform::Image& plate = kit->Panel("Plate", *screen, Color::White());
    kit->Rounded(plate, true);
    // Both panels have registered a hook by now, and this leaves the second one pointing at a
    // shadow whose node is gone.
    plate.GetNode().Destroy();

    EXPECT_NO_FATAL_FAILURE(Reskin(ThemeId::Terracotta));
    // The count is read only after the reskin, so the test does not fix whether the dead hook goes
    // at the destroy or during the run. The surviving panel must still be repainted.
    EXPECT_EQ(shadowHooks->Count(), 1u);
    EXPECT_NEAR(kept.GetNode().GetComponent<Platform::Shadow>()->EffectColor().a, 0.24f, 1e-6f);
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
