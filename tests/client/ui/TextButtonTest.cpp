/*
 * Builds the kit's three kinds of text button and checks their look, their repainting on a theme
 * change and what a click does. A test sets the fixture's theme before building to choose the
 * first colours, and calls Reskin to run the registered hooks; some colours are there at once,
 * while the primary's tints need that repaint. Looks are read back from the components, so they
 * show the state at the moment of reading. A derived fixture adds an audio manager, whose count of
 * active plays shows whether and when a tap sounded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "client/services/AudioManager.h"
#include "client/ui/PressScale.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/OneShotSource.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/scene/Shadow.h"
#include "platform/store/PreferenceStore.h"
#include "tests/client/ui/UiFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Platform::Color;
using Platform::Vector2;
using Services::Theme;

// Maps to the two flags at the end of TextButton: Primary sets the first, Tertiary the second, and
// Secondary neither. Failure messages print the kinds as 0, 1 and 2.
enum class Kind { Primary, Secondary, Tertiary };

// What a built button shows, read back from its components.
struct Look {
    Color Fill;
    Color Caption;
    // Null when the button has no outline, as with a primary one. It points into the button's
    // node, so it is valid only while that button lives, whereas the colours and tints are copies.
    const Platform::Outline* Rim = nullptr;
    Platform::ColorTints Tints;
};

class TextButtons : public UiFixture {
protected:
    // The node is named "Btn_" plus the label, so a test that looks buttons up by name needs
    // distinct labels. Clicks on buttons built here all go to the one counter.
    Platform::Button& Build(Kind kind, const std::string& label = "Назад") {
        Platform::Button& button = kit->TextButton(
            label, *screen, [this] { ++clicks; }, kind == Kind::Primary, kind == Kind::Tertiary);
        button.GetNode().SetSizeDelta({440, 64});
        return button;
    }
    // Takes a snapshot, so call it again after a repaint to see new colours. It uses the image and
    // the caption without null checks and therefore needs a complete button.
    static Look Read(const Platform::Button& button) {
        const Platform::Node& node = button.GetNode();
        return Look{node.GetComponent<Platform::Image>()->GetColor(),
                    node.FindChild("Label")->GetComponent<Platform::Label>()->GetColor(),
                    node.GetComponent<Platform::Outline>(), button.Colors()};
    }

    int clicks = 0;
};

TEST_F(TextButtons, BuildsARoundedShadowedControlWithACentredBoldCaption) {
    Platform::Button& button = Build(Kind::Secondary, "Игра по сети");
    Platform::Node& node = button.GetNode();
    EXPECT_EQ(node.Name(), "Btn_Игра по сети");
    EXPECT_EQ(node.Parent(), screen);

    auto* image = node.GetComponent<Platform::Image>();
    // The button's state tints act on its target graphic, which has to be the image that carries
    // the fill.
    EXPECT_EQ(button.TargetGraphic(), image);
    EXPECT_EQ(image->GetSprite(), sprites.Round);
    EXPECT_EQ(image->GetType(), Platform::Image::Type::Sliced);
    EXPECT_NE(node.GetComponent<PressScale>(), nullptr);

    Platform::Node* captionNode = node.FindChild("Label");
    ASSERT_NE(captionNode, nullptr);
    auto* caption = captionNode->GetComponent<Platform::Label>();
    EXPECT_EQ(caption->Text(), "Игра по сети");
    EXPECT_FLOAT_EQ(caption->FontSize(), 30.0f);
    EXPECT_TRUE(caption->Bold());
    EXPECT_EQ(caption->GetAlignment(), Platform::Alignment::MiddleCenter);
    EXPECT_FALSE(caption->RaycastTarget()); // taps on the caption reach the button
    // The caption takes its size from the button, so a frame has to pass before the rectangles are
    // compared.
    driver.AdvanceFrames(1);
    const Platform::Rect buttonRect = driver.CanvasRect("Btn_Игра по сети");
    const Platform::Rect captionRect = driver.CanvasRect("Screen/Btn_Игра по сети/Label");
    EXPECT_FLOAT_EQ(captionRect.width, buttonRect.width);
    EXPECT_FLOAT_EQ(captionRect.height, buttonRect.height);
}

// A button's body is a surface the bloom must not take light from (a light theme's pale
// buttons would glow); the accent-filled main button is a bright mark and keeps its glow,
// and every caption glows as text does.
TEST_F(TextButtons, OnlyThePrimaryBodyFeedsTheBloom) {
    const struct {
        Kind kind;
        bool bodyGlows;
    } cases[] = {{Kind::Primary, true}, {Kind::Secondary, false}, {Kind::Tertiary, false}};
    // The three buttons share the default label and stay on the screen together; the returned
    // reference, not a lookup by name, tells them apart.
    for (const auto& c : cases) {
        const Platform::Button& button = Build(c.kind);
        const Platform::Node& node = button.GetNode();
        EXPECT_EQ(node.GetComponent<Platform::Image>()->Glows(), c.bodyGlows) << static_cast<int>(c.kind);
        EXPECT_TRUE(node.FindChild("Label")->GetComponent<Platform::Label>()->Glows())
            << static_cast<int>(c.kind);
    }
}

TEST_F(TextButtons, SecondaryColoursFollowTheLightness) {
    struct Case {
        ThemeId Id;
        // Dark themes use O for the caption and a stronger rim.
        Color Caption;
        float RimAlpha;
    };
    const Theme& terra = ThemeOf(ThemeId::Terracotta);
    const Theme& neon = ThemeOf(ThemeId::Neon);
    // One light and one dark theme, so both choices of caption colour and rim strength are
    // covered.
    for (const Case& c : {Case{ThemeId::Terracotta, terra.Ink, 0.5f}, Case{ThemeId::Neon, neon.O, 0.85f}}) {
        const Theme& t = ThemeOf(c.Id);
        // Has to come before Build: nothing here calls Reskin, so the colours checked are those
        // painted while building.
        theme = c.Id;
        const Look look = Read(Build(Kind::Secondary, t.Name));
        EXPECT_TRUE(ColorNear(look.Fill, UiKit::SecondaryFill(t))) << t.Name;
        EXPECT_TRUE(ColorNear(look.Caption, c.Caption)) << t.Name;
        ASSERT_NE(look.Rim, nullptr);
        EXPECT_TRUE(ColorNear(look.Rim->EffectColor(), t.O.WithAlpha(c.RimAlpha))) << t.Name;
        EXPECT_EQ(look.Rim->EffectDistance(), (Vector2{2, -2}));
    }
}

TEST_F(TextButtons, PrimaryInRoyaleIsGoldWithADarkBrownCaption) {
    theme = ThemeId::Royale;
    const Theme& royale = ThemeOf(ThemeId::Royale);
    const Look look = Read(Build(Kind::Primary, "Два игрока"));
    // The literal bytes pin the colour itself, while the later comparison with Accent ties it to
    // the theme. Changing the theme's accent would fail this line but not that one.
    EXPECT_EQ(look.Fill, Color::FromBytes(233, 200, 121));
    EXPECT_EQ(look.Caption, Color::FromBytes(42, 30, 5));
    EXPECT_EQ(look.Fill, royale.Accent);
    EXPECT_EQ(look.Rim, nullptr);
}

TEST_F(TextButtons, PrimaryHooksWaitForTheRepaintWhileTheOthersRunAtOnce) {
    Platform::Button& primary = Build(Kind::Primary, "Два игрока");
    // A primary button registers two reskin hooks and the other kinds one each, which gives 2 + 1
    // + 1 = 4 below. Each button also adds one shadow hook, hence 3.
    EXPECT_EQ(reskinHooks->Count(), 2u);
    EXPECT_EQ(primary.Colors(), Platform::ColorTints{}); // tints come with the start-up repaint
    Build(Kind::Secondary, "Лёгкий");
    Build(Kind::Tertiary, "Отмена");
    EXPECT_EQ(reskinHooks->Count(), 4u);
    EXPECT_EQ(shadowHooks->Count(), 3u);

    Reskin(ThemeId::Neon);
    // Shows only that the repaint set some tints; their values are checked in the next test.
    EXPECT_NE(primary.Colors(), Platform::ColorTints{});
}

// The platform multiplies a state's tint with the fill: what shows when hovered and when
// pressed is the fill moved a little lighter or darker, never the fill times itself.
TEST_F(TextButtons, HoveredAndPressedButtonsShowTheirFillALittleLighterOrDarker) {
    for (const ThemeId id : {ThemeId::Obsidian, ThemeId::Neon, ThemeId::Terracotta}) {
        const Theme& t = ThemeOf(id);
        SCOPED_TRACE(t.Name);
        theme = id;
        const Color fill = UiKit::SecondaryFill(t);
        struct Expected {
            Kind What;
            Color Fill;
            Color Highlighted;
            Color Pressed;
        };
        // The last two colours are what should appear on screen, not the tints. For a secondary
        // fill channel of 0.5 they are 0.56 and 0.44, which takes tints of 1.12 and 0.88, so a
        // tint may have to exceed 1.
        const Expected table[] = {
            {Kind::Primary, t.Accent, Color::LerpUnclamped(t.Accent, Color{1, 1, 1, 1}, 0.14f),
             Color::LerpUnclamped(t.Accent, Color{0, 0, 0, 1}, 0.12f)},
            {Kind::Tertiary, t.Surface, Color::LerpUnclamped(t.Surface, t.Accent, 0.10f),
             Color::LerpUnclamped(t.Surface, t.Accent, 0.22f)},
            {Kind::Secondary, fill,
             Color{fill.r + (1 - fill.r) * 0.12f, fill.g + (1 - fill.g) * 0.12f,
                   fill.b + (1 - fill.b) * 0.12f, 1.0f},
             Color{fill.r * 0.88f, fill.g * 0.88f, fill.b * 0.88f, 1.0f}},
        };
        std::vector<Platform::Button*> buttons;
        for (const Expected& e : table) {
            // The index serves as the label and keeps names distinct within one theme. Buttons
            // must be added in table order, because the checks below pair the two by position.
            buttons.push_back(&Build(e.What, std::to_string(buttons.size())));
        }
        // The theme is already set, but a primary button has only default tints until its hooks
        // run.
        Reskin(id);
        const Platform::ColorTints defaults;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const Platform::ColorTints& tints = buttons[i]->Colors();
            EXPECT_TRUE(ColorNear(table[i].Fill * tints.highlighted, table[i].Highlighted)) << "kind " << i;
            EXPECT_TRUE(ColorNear(table[i].Fill * tints.pressed, table[i].Pressed)) << "kind " << i;
            // White multiplies the fill by one, so a button that stays selected after a tap looks
            // the same as a normal one.
            EXPECT_EQ(tints.selected, Color::White()) << "kind " << i;
            EXPECT_EQ(tints.normal, defaults.normal) << "kind " << i;
            EXPECT_EQ(tints.disabled, defaults.disabled) << "kind " << i;
            EXPECT_EQ(tints.fadeDuration, defaults.fadeDuration) << "kind " << i;
        }
    }
}

TEST_F(TextButtons, TertiaryIsAMutedSurfaceButtonWithATaggedCaption) {
    theme = ThemeId::Terracotta;
    const Theme& t = ThemeOf(ThemeId::Terracotta);
    Platform::Button& button = Build(Kind::Tertiary);
    const Look look = Read(button);
    EXPECT_EQ(look.Fill, t.Surface);
    EXPECT_EQ(look.Caption, t.Mut);
    ASSERT_NE(look.Rim, nullptr);
    EXPECT_TRUE(ColorNear(look.Rim->EffectColor(), t.Mut.WithAlpha(0.6f)));
    EXPECT_EQ(look.Rim->EffectDistance(), (Vector2{1.5f, -1.5f}));
    // The caption carries its theme role in a component, so the role can be checked apart from the
    // colour it gives now.
    const auto* tag = button.GetNode().FindChild("Label")->GetComponent<Themed>();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->role, ThemeRole::Mut);
    // A primary button ignores the tertiary flag.
    Platform::Button& primary = kit->TextButton("Старт", *screen, {}, true, true);
    EXPECT_EQ(Read(primary).Fill, t.Accent);
    EXPECT_EQ(primary.GetNode().GetComponent<Platform::Outline>(), nullptr);
}

TEST_F(TextButtons, AThemeChangeRepaintsEveryKindAndLaterHooksPaintOver) {
    Platform::Button& primary = Build(Kind::Primary, "Два игрока");
    Platform::Button& secondary = Build(Kind::Secondary, "Средний");
    // A screen's own highlight registered after the kit's repaint, as the menu's
    // recommended difficulty is: it must still win on every theme change.
    const Color highlight{0.3f, 0.6f, 0.9f, 1.0f};
    // Hooks run in the order they were added, so this one paints after the secondary button's own.
    // It captures locals by reference and must not run once the test body has ended.
    reskinHooks->Add([&] { secondary.GetNode().GetComponent<Platform::Image>()->SetColor(highlight); });

    Reskin(ThemeId::Terracotta);
    const Theme& terra = ThemeOf(ThemeId::Terracotta);
    EXPECT_EQ(Read(primary).Fill, terra.Accent);
    EXPECT_EQ(Read(primary).Caption, terra.OnX);
    // The caption's new colour proves that the kit's hook ran too, so the highlight on the next
    // line was painted over it rather than left alone.
    EXPECT_EQ(Read(secondary).Caption, terra.Ink);
    EXPECT_EQ(Read(secondary).Fill, highlight);
    EXPECT_NEAR(primary.GetNode().GetComponent<Platform::Shadow>()->EffectColor().a, 0.24f, 1e-6f);
}

TEST_F(TextButtons, HooksOfADestroyedButtonPaintNothingAndTheRestKeepTheirOrder) {
    std::vector<std::string> order;
    reskinHooks->Add([&] { order.push_back("before"); });
    Platform::Button& gone = Build(Kind::Secondary, "Gone");
    Build(Kind::Primary, "Kept");
    reskinHooks->Add([&] { order.push_back("after"); });
    // Destroyed before the repaint, so the hook registered for this button now refers to something
    // that is gone. The markers on either side of it show whether skipping that hook disturbs the
    // others.
    gone.GetNode().Destroy();

    EXPECT_NO_FATAL_FAILURE(Reskin(ThemeId::Royale));
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    // Five were registered: two markers, one for the secondary button and two for the primary. The
    // count is read after the repaint, by which time the dead one has been dropped.
    EXPECT_EQ(reskinHooks->Count(), 4u); // the two markers and the primary's two
    EXPECT_EQ(shadowHooks->Count(), 1u);
    EXPECT_EQ(Read(*driver.Get("Btn_Kept").GetComponent<Platform::Button>()).Fill,
              ThemeOf(ThemeId::Royale).Accent);
}

// Buttons with the game's audio manager present: a closed output keeps every play counted
// (SDL's dummy driver has no device of that name).
class TappingButtons : public TextButtons {
protected:
    // Runs once before the suite's first fixture is constructed, so the driver is chosen before a
    // device is opened. The final 1 replaces a value already set in the environment.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    TappingButtons() {
        Platform::AudioDeviceOptions options;
        options.deviceName = "no such device";
        device = std::make_unique<Platform::AudioDevice>(options);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep the preferences of different tests and of parallel
        // runs apart.
        dir = std::filesystem::temp_directory_path() /
              (std::string("zarvek-ui-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The optional lets the store be created only now, once its directory exists.
        store.emplace(dir / "prefs.json");
        audioNode = &app.Canvas().CreateChild("Audio");
        audio = &audioNode->AddComponent<Services::AudioManager>(*device, *store, app.Clock(),
                                                                 [] { return false; });
        // Gives a press somewhere off the button to be released.
        other = &kit->Panel("Elsewhere", *screen, Color::White()).GetNode();
        other->SetSizeDelta({200, 200});
        other->SetAnchoredPosition({0, -400});
    }
    ~TappingButtons() override {
        // The manager goes before the device and the store it plays on.
        audioNode->Destroy();
        // This class's members are destroyed before the base fixture and its app. Without this
        // call the manager could still be in the tree after its store and device were gone.
        app.Tree().ReleaseDestroyed();
        std::filesystem::remove_all(dir);
    }

    // Works as a running total because plays are not finished on the closed output; tests compare
    // it before and after a tap.
    std::size_t Taps() const { return audio->Effects()->ActivePlays(); }

    std::unique_ptr<Platform::AudioDevice> device;
    std::filesystem::path dir;
    std::optional<Platform::PreferenceStore> store;
    // These three pointers own nothing: the nodes and the manager belong to the scene tree.
    Platform::Node* audioNode = nullptr;
    Services::AudioManager* audio = nullptr;
    Platform::Node* other = nullptr;
};

TEST_F(TappingButtons, AClickPlaysTheTapBeforeItsAction) {
    ASSERT_EQ(Services::AudioManager::I(), audio);
    for (const Kind kind : {Kind::Primary, Kind::Secondary, Kind::Tertiary}) {
        const std::size_t before = Taps();
        // Empty until the action runs, so a click that never reaches its action fails the
        // comparison instead of passing as a count of zero.
        std::optional<std::size_t> tapsSeenByAction;
        Platform::Button& button = kit->TextButton(
            "Кнопка", *screen, [&] { tapsSeenByAction = Taps(); }, kind == Kind::Primary,
            kind == Kind::Tertiary);
        button.GetNode().SetSizeDelta({440, 64});
        driver.Tap("Btn_Кнопка");
        // The total carries over between rounds, so the action should see 1, then 2, then 3.
        // Seeing the new play from inside the action proves that the sound came first.
        EXPECT_EQ(tapsSeenByAction, before + 1) << "kind " << static_cast<int>(kind);
        // The next round uses the same label, so this button must go for the lookup by name to
        // find the new one. Its action also refers to locals of this round.
        button.GetNode().Destroy();
    }
}

TEST_F(TappingButtons, APressThatEndsOffTheButtonIsSilentAndDoesNotClick) {
    Build(Kind::Secondary, "Назад");
    driver.Press("Btn_Назад");
    driver.Release("Elsewhere");
    EXPECT_EQ(clicks, 0);
    // The sound belongs to the completed click, not to the press, so the count is still zero.
    EXPECT_EQ(Taps(), 0u);
}

TEST_F(TextButtons, WithoutAnAudioManagerAClickStillRunsItsAction) {
    // Uses the plain fixture, which creates no manager. The check also catches one left registered
    // by an earlier test in the same process.
    ASSERT_EQ(Services::AudioManager::I(), nullptr);
    Build(Kind::Secondary, "Назад");
    driver.Tap("Btn_Назад");
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
