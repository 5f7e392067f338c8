/*
 * Checks a built MenuScreen: its node tree and texts, the action behind each control, the
 * placement of its two blocks for different window shapes, the win tally, the title font and the
 * theme colours. The fixture builds one menu whose actions append a line to a shared list, which
 * tests compare with the calls they expect. Layout tests resize the window first and then call
 * ApplyLayout, because the placement follows from the window's shape. Theme tests switch through
 * ReskinMenu, so the menu repaints itself before its colours are read.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/MenuScreen.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Outline.h"
#include "platform/text/TextEngine.h"
#include "tests/client/ui/ScreenFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Platform::Color;
using Platform::Vector2;

// A built menu whose actions write what they were asked into `calls`, e.g.
// "StartGame true 1" or "ShowLobby".
class MenuScreenTest : public ScreenFixture {
protected:
    MenuScreenTest() {
        menu = MakeMenu(Env());
        menu->Build(app.Canvas());
        menu->ApplyLayout(false);
        driver.AdvanceFrames(1);
    }

    // The platform services are a parameter so that a test can swap one of them. The actions
    // capture the fixture, so a menu made here must not outlive it.
    std::unique_ptr<MenuScreen> MakeMenu(const ScreenPlatform& platform) {
        MenuScreen::Actions act;
        act.StartGame = [this](bool vsAi, Core::Difficulty diff) {
            // The difficulty is logged as its enum value, so the expected strings depend on the
            // numbering of Core::Difficulty.
            calls.push_back("StartGame " + std::string(vsAi ? "true " : "false ") +
                            std::to_string(static_cast<int>(diff)));
        };
        act.ShowLobby = [this] { calls.push_back("ShowLobby"); };
        act.ShowOnboarding = [this] { calls.push_back("ShowOnboarding"); };
        act.ShowSettings = [this] { calls.push_back("ShowSettings"); };
        return std::make_unique<MenuScreen>(kit, ThemeFn(), sprites, reskinHooks, std::move(act), platform);
    }

    // Passes the menu's own repaint to Reskin. Tests read the colours straight afterwards, without
    // advancing a frame.
    void ReskinMenu(int index) {
        Reskin(index, [this] { menu->ApplyTheme(); });
    }

    Platform::Image& ImageAt(std::string_view path) const {
        return *Get(path).GetComponent<Platform::Image>();
    }

    std::vector<std::string> calls;
    // Declared after the call list and so destroyed before it, which keeps the list alive for as
    // long as the menu's actions can write to it.
    std::unique_ptr<MenuScreen> menu;
};

TEST_F(MenuScreenTest, BuildsTheNamedTreeWithItsTexts) {
    // A node of the built tree and its label's text (none for nodes without one).
    struct Case {
        const char* path;
        const char* text; // null: no label to check
    };
    const Case cases[] = {
        {"Menu/Brand/Logo/LogoGlow", nullptr},
        {"Menu/Brand/Title", "zarvek"},
        {"Menu/Brand/Sub", "крестики-нолики на очки"},
        {"Menu/Brand/Stats", ""},
        {"Menu/Actions/Btn_Два игрока/Label", "Два игрока"},
        {"Menu/Actions/Btn_Игра по сети/Label", "Игра по сети"},
        {"Menu/Actions/AiLabel", "Против ИИ"},
        {"Menu/Actions/Diff/Btn_Лёгкий/Label", "Лёгкий"},
        {"Menu/Actions/Diff/Btn_Средний/Label", "Средний"},
        {"Menu/Actions/Diff/Btn_Сложный/Label", "Сложный"},
        {"Menu/Gear/GearIcon", nullptr},
        {"Menu/Help/q", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_NE(driver.Find(c.path), nullptr);
        // Null and the empty string differ here: null skips the check, while "" demands a blank
        // label, as the tally is before RefreshStats has run.
        if (c.text) {
            EXPECT_EQ(Text(c.path), c.text);
        }
    }
    // The glow draws first, behind the two pieces.
    Platform::Node& logo = Get("Menu/Brand/Logo");
    // The three children are indexed next, so a wrong count must end the test.
    ASSERT_EQ(logo.ChildCount(), 3u);
    EXPECT_EQ(logo.Child(0).Name(), "LogoGlow");
    // Both pieces carry the same name, so a path cannot tell them apart and the theme tests reach
    // them by index instead.
    EXPECT_EQ(logo.Child(1).Name(), "Icon");
    EXPECT_EQ(logo.Child(2).Name(), "Icon");
    EXPECT_EQ(menu->PanelObject(), &Get("Menu"));
}

TEST_F(MenuScreenTest, EachButtonCallsItsAction) {
    // A control to tap and the one call it must make.
    struct Case {
        const char* button;
        const char* call;
    };
    const Case cases[] = {
        {"Menu/Actions/Btn_Два игрока", "StartGame false 0"},
        {"Menu/Actions/Btn_Игра по сети", "ShowLobby"},
        {"Menu/Actions/Diff/Btn_Лёгкий", "StartGame true 0"},
        {"Menu/Actions/Diff/Btn_Средний", "StartGame true 1"},
        {"Menu/Actions/Diff/Btn_Сложный", "StartGame true 2"},
        {"Menu/Gear", "ShowSettings"},
        // No audio manager here: the help button still opens the onboarding.
        {"Menu/Help", "ShowOnboarding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Cleared before each tap, so comparing the whole list also catches a second call or a
        // wrong one. A two-player start still passes a difficulty, which is 0.
        calls.clear();
        driver.Tap(c.button);
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
    }
}

TEST_F(MenuScreenTest, PortraitLayoutFollowsTheAspect) {
    // A portrait window and where its aspect puts the two blocks.
    struct Case {
        int width;
        int height;
        float brandY;
        float brandScale;
        float actionsY;
    };
    // One factor drives the three values: (aspect - 1.4) / 0.6, held between 0 and 1. The logo's
    // anchor falls by 0.03 times the factor, its scale grows by 0.1 times and the buttons rise by
    // 32 times. At 1080 x 1920 the factor is about 0.63, which gives 0.611, 1.063 and 226.15; at
    // 600 x 1300 it would be 1.28 and is held at 1.
    const Case cases[] = {
        // Aspect 1.78: a = 0.63.
        {1080, 1920, 0.63f - 0.03f * (16.0f / 9.0f - 1.4f) / 0.6f, 1.0f + 0.1f * (16.0f / 9.0f - 1.4f) / 0.6f,
         206.0f + 32.0f * (16.0f / 9.0f - 1.4f) / 0.6f},
        // Aspect 1.4: the build-time places, but the buttons at 206.
        {800, 1120, 0.63f, 1.0f, 206.0f},
        // Aspect 1.25: at 0.63 the logo block would reach down into the buttons (506 high);
        // it stands 12 above them instead, on a canvas 1073.3 high.
        {800, 1000, (506.0f + 12.0f + 172.0f) / 1073.313f, 1.0f, 206.0f},
        // Aspect 2.17, past 2.0: held at the top of the range.
        {600, 1300, 0.60f, 1.1f, 238.0f},
    };
    // The third case leaves the formula. Half of the 344 high logo block is 172, so at anchor 0.63
    // its lower edge would lie at 0.63 x 1073.3 - 172, about 504, below the buttons' top at 506.
    // The anchor rises to 690 / 1073.3, about 0.643, instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Resize(c.width, c.height);
        menu->ApplyLayout(false);
        const Platform::Node& brand = Get("Menu/Brand");
        // Anchors, size delta and scale are set by ApplyLayout itself rather than by a layout
        // pass, so they can be read without advancing a frame.
        EXPECT_TRUE(SamePoint(brand.AnchorMin(), {0.5f, c.brandY}, 1e-4f));
        EXPECT_TRUE(SamePoint(brand.AnchorMax(), {0.5f, c.brandY}, 1e-4f));
        EXPECT_TRUE(SamePoint(brand.SizeDelta(), {600.0f, 344.0f}));
        EXPECT_NEAR(brand.LocalScale().x, c.brandScale, 1e-4f);
        const Platform::Node& actions = Get("Menu/Actions");
        EXPECT_TRUE(SamePoint(actions.AnchorMin(), {0.5f, 0.0f}));
        EXPECT_TRUE(SamePoint(actions.Pivot(), {0.5f, 0.0f}));
        EXPECT_TRUE(SamePoint(actions.AnchoredPosition(), {0.0f, c.actionsY}, 0.01f));
        // In portrait the buttons keep their size at each of these aspects; the logo block alone
        // is scaled.
        EXPECT_FLOAT_EQ(actions.LocalScale().x, 1.0f);
    }
    // On the 1080 x 1920 screen the numbers of the example: anchor 0.61, scale 1.06, 226.
    Resize(1080, 1920);
    menu->ApplyLayout(false);
    EXPECT_NEAR(Get("Menu/Brand").AnchorMin().y, 0.611f, 1e-3f);
    EXPECT_NEAR(Get("Menu/Actions").AnchoredPosition().y, 226.1f, 0.05f);
}

TEST_F(MenuScreenTest, LandscapePutsTheLogoLeftAndTheButtonsRight) {
    // 1920 x 1080: the landscape reference canvas of 1280 x 720 units.
    Resize(1920, 1080);
    menu->ApplyLayout(true);
    driver.AdvanceFrames(1);
    const Platform::Node& brand = Get("Menu/Brand");
    // The anchors 0.31 and 0.69 mirror each other about the middle. On a canvas 1280 wide they lie
    // at 396.8 and 883.2.
    EXPECT_TRUE(SamePoint(brand.AnchorMin(), {0.31f, 0.5f}));
    EXPECT_TRUE(SamePoint(brand.SizeDelta(), {500.0f, 320.0f}));
    EXPECT_TRUE(SamePoint(brand.AnchoredPosition(), {0.0f, -14.0f}));
    EXPECT_FLOAT_EQ(brand.LocalScale().x, 1.2f);
    const Platform::Node& actions = Get("Menu/Actions");
    EXPECT_TRUE(SamePoint(actions.AnchorMax(), {0.69f, 0.5f}));
    EXPECT_TRUE(SamePoint(actions.Pivot(), {0.5f, 0.5f}));
    EXPECT_TRUE(SamePoint(actions.SizeDelta(), {500.0f, 300.0f}));
    EXPECT_FLOAT_EQ(actions.LocalScale().x, 1.08f);
}

TEST_F(MenuScreenTest, NarrowLandscapeShrinksBothBlocksSoTheButtonsClearTheTitle) {
    // A landscape window and the factor its width shrinks the blocks by.
    struct Case {
        int width;
        int height;
        float fit;
    };
    // A square window is 960 units wide, 4:3 about 1108; 16:9 and wider keep full size.
    const Case cases[] = {{1000, 1000, 0.75f}, {1024, 768, 1108.5125f / 1280.0f}, {2400, 1080, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Resize(c.width, c.height);
        menu->ApplyLayout(true);
        driver.AdvanceFrames(1);
        // The factor is the canvas width over the reference width of 1280, capped at 1. The square
        // window gives 960 / 1280 = 0.75, so the logo is scaled to 0.9 and the buttons to 0.81.
        // The canvas of the widest window exceeds 1280, yet its blocks stay at 1.2 and 1.08.
        EXPECT_NEAR(Get("Menu/Brand").LocalScale().x, 1.2f * c.fit, 1e-3f);
        EXPECT_NEAR(Get("Menu/Actions").LocalScale().x, 1.08f * c.fit, 1e-3f);
        // The title's text ends left of the buttons' column.
        auto& title = *Get("Menu/Brand/Title").GetComponent<Platform::Label>();
        const Platform::Rect titleRect = driver.CanvasRect("Menu/Brand/Title");
        // The label's rectangle can be wider than its centred text, so the text's right edge is
        // the middle plus half the preferred width. That width is in the label's own units and
        // still needs the block's scale, which the canvas rectangle already includes.
        const float textRight = titleRect.x + titleRect.width / 2.0f +
                                title.PreferredWidth() / 2.0f * Get("Menu/Brand").LocalScale().x;
        EXPECT_LT(textRight, driver.CanvasRect("Menu/Actions").XMin());
        EXPECT_LT(driver.CanvasRect("Menu/Actions").XMax(), driver.CanvasRect("Menu").XMax());
    }
}

TEST_F(MenuScreenTest, ColumnsStackTheirRowsAtTheirFixedHeights) {
    // A row of a column and its fixed height.
    struct Case {
        const char* path;
        float height;
    };
    const Case cases[] = {
        {"Menu/Brand/Logo", 136.0f},
        {"Menu/Brand/Title", 104.0f},
        {"Menu/Brand/Sub", 30.0f},
        {"Menu/Brand/Stats", 28.0f},
        {"Menu/Actions/Btn_Два игрока", 74.0f},
        {"Menu/Actions/Btn_Игра по сети", 60.0f},
        {"Menu/Actions/AiLabel", 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_NEAR(Get(c.path).Size().y, c.height, 0.01f);
    }
    EXPECT_NEAR(Get("Menu/Actions/Btn_Два игрока").Size().x, 540.0f, 0.01f);
    // Three equal difficulty buttons with 10 between them.
    const float third = (540.0f - 20.0f) / 3.0f;
    // Two gaps of 10 leave 520 of the 540 for the three buttons, about 173.33 each.
    for (const char* path :
         {"Menu/Actions/Diff/Btn_Лёгкий", "Menu/Actions/Diff/Btn_Средний", "Menu/Actions/Diff/Btn_Сложный"}) {
        EXPECT_NEAR(Get(path).Size().x, third, 0.01f) << path;
    }
    // Gear and help sit at the same inset of 22, with opposite signs across, since they are on
    // opposite sides of the menu.
    EXPECT_TRUE(SamePoint(Get("Menu/Gear").AnchoredPosition(), {-22.0f, -22.0f}));
    EXPECT_TRUE(SamePoint(Get("Menu/Help").AnchoredPosition(), {22.0f, -22.0f}));
}

TEST_F(MenuScreenTest, TallyReadsTheStoredWins) {
    // With no wins stored both counts read 0, so a missing value is shown as zero rather than left
    // blank.
    menu->RefreshStats();
    EXPECT_EQ(Text("Menu/Brand/Stats"), "Побед:  × 0  ·  ○ 0");
    // Wins recorded while the menu was hidden show at the next refresh.
    StoreInt(MenuScreen::KWinsX, 3);
    StoreInt(MenuScreen::KWinsO, 12);
    // Storing a win does not reach the label by itself. Code that records wins while the menu
    // exists has to see that RefreshStats runs before the tally is shown again.
    EXPECT_EQ(Text("Menu/Brand/Stats"), "Побед:  × 0  ·  ○ 0");
    menu->RefreshStats();
    EXPECT_EQ(Text("Menu/Brand/Stats"), "Побед:  × 3  ·  ○ 12");
}

TEST_F(MenuScreenTest, TitleUsesTheDisplayFontOrFallsBackToBoldKitFont) {
    // The font file is optional in a checkout. Without it the whole test is skipped, including the
    // fallback half, which does not need the file.
    if (!app.Assets().Find("fonts/Righteous-Regular", std::array<std::string_view, 1>{".ttf"})) {
        GTEST_SKIP() << "the display font is fetched by the setup step and is not in " << ZARVEK_TEST_ASSETS;
    }
    const Platform::Label& title = *Get("Menu/Brand/Title").GetComponent<Platform::Label>();
    ASSERT_NE(title.GetFont(), nullptr);
    // The title must have a font other than the kit's, and it is not bold, since the bold face
    // belongs to the fallback.
    EXPECT_NE(title.GetFont(), sprites.Font);
    EXPECT_FALSE(title.Bold());

    // A text engine whose asset folder lacks the display font.
    Platform::AssetLocator empty(std::filesystem::path("/nonexistent-zarvek-assets"));
    Platform::TextEngine bare(empty);
    // The text engine is the one service that differs from the first menu's. The locator, engine
    // and platform are declared before the fallback menu, so they are destroyed after it.
    ScreenPlatform platform{*prefs, bare, random, host};
    // A parent of its own keeps the second menu's nodes apart from the first menu's, which have
    // the same names, so the lookup below starts from here.
    Platform::Node& other = app.Canvas().CreateChild("Other");
    auto fallback = MakeMenu(platform);
    fallback->Build(other);
    const Platform::Label& plain = *other.Find("Menu/Brand/Title")->GetComponent<Platform::Label>();
    EXPECT_EQ(plain.GetFont(), sprites.Font);
    EXPECT_TRUE(plain.Bold());
}

TEST_F(MenuScreenTest, GlowShowsOnDarkThemesInTheirAccent) {
    ReskinMenu(Neon);
    // The reference is held across all three theme changes, so a change has to update this
    // component in place rather than rebuild the logo.
    const Platform::Image& glow = ImageAt("Menu/Brand/Logo/LogoGlow");
    EXPECT_TRUE(glow.IsEnabled());
    EXPECT_TRUE(SameColor(glow.GetColor(), CurrentTheme().Accent.WithAlpha(0.3f)));

    ReskinMenu(Terracotta);
    EXPECT_FALSE(glow.IsEnabled());

    // The glow was just switched off, so this shows that a theme change also turns it back on,
    // with the colour of the new theme.
    ReskinMenu(Royale);
    EXPECT_TRUE(glow.IsEnabled());
    EXPECT_TRUE(SameColor(glow.GetColor(), CurrentTheme().Accent.WithAlpha(0.3f)));
}

TEST_F(MenuScreenTest, LogoAndGearFollowTheTheme) {
    for (const int index : {Royale, Terracotta, Neon}) {
        SCOPED_TRACE(index);
        ReskinMenu(index);
        const Services::Theme t = CurrentTheme();
        const Platform::Node& logo = Get("Menu/Brand/Logo");
        const auto& x = *logo.Child(1).GetComponent<Platform::Image>();
        const auto& o = *logo.Child(2).GetComponent<Platform::Image>();
        // The style chooses the shape of each piece and the palette its colour. They are checked
        // separately, as two themes could share one and differ in the other.
        EXPECT_EQ(x.GetSprite(), sprites.X.at(t.Style));
        EXPECT_EQ(o.GetSprite(), sprites.O.at(t.Style));
        EXPECT_TRUE(SameColor(x.GetColor(), t.X));
        EXPECT_TRUE(SameColor(o.GetColor(), t.O));
        EXPECT_TRUE(SameColor(ImageAt("Menu/Gear/GearIcon").GetColor(), t.Mut));
        EXPECT_TRUE(SameColor(ImageAt("Menu/Gear").GetColor(), t.Surface2));
        EXPECT_TRUE(SameColor(Get("Menu/Help/q").GetComponent<Platform::Label>()->GetColor(), t.Accent));
    }
}

TEST_F(MenuScreenTest, RecommendedButtonKeepsItsHighlightThroughThemeChanges) {
    const Platform::Node& medium = Get("Menu/Actions/Diff/Btn_Средний");
    // Reads the current theme at each call, so one lambda serves the freshly built menu and each
    // change after it.
    const auto expectHighlight = [&] {
        const Services::Theme t = CurrentTheme();
        // The fill lies 30 percent of the way from the secondary surface to the accent: a channel
        // of 0.2 against an accent of 0.8 gives 0.38.
        EXPECT_TRUE(SameColor(medium.GetComponent<Platform::Image>()->GetColor(),
                              Color::LerpUnclamped(t.Surface2, t.Accent, 0.3f)));
        std::vector<Platform::Outline*> rims;
        medium.GetComponents(rims);
        // An exact count, because a theme change must recolour the existing highlight. If it added
        // an outline instead, there would be three after the first change.
        ASSERT_EQ(rims.size(), 2u); // the kit's rim, then the highlight
        EXPECT_TRUE(SameColor(rims.back()->EffectColor(), t.Accent.WithAlpha(0.95f)));
        // With this off, the rim's strength comes from its own alpha of 0.95 and is not multiplied
        // by the alpha of the button's fill.
        EXPECT_FALSE(rims.back()->UseGraphicAlpha());
        EXPECT_TRUE(SamePoint(rims.back()->EffectDistance(), {2.0f, 2.0f}));
    };
    expectHighlight();
    // Terracotta comes up twice, so the last pass returns to a theme already used and would expose
    // a tint or outline left over from the ones between.
    for (const int index : {Terracotta, Royale, Neon, Terracotta}) {
        SCOPED_TRACE(index);
        ReskinMenu(index);
        expectHighlight();
    }
    // Its neighbours keep the plain secondary fill.
    EXPECT_TRUE(SameColor(Get("Menu/Actions/Diff/Btn_Лёгкий").GetComponent<Platform::Image>()->GetColor(),
                          UiKit::SecondaryFill(CurrentTheme())));
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
