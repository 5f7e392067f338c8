/*
 * Checks the settings screen from stored values to what is drawn and saved: theme rows, strike and
 * effect choices with their previews, volume sliders, and the one- and two-column layouts. A test
 * may write preferences first and then calls Build, since the screen takes its starting choices
 * from the store. Taps and slider changes go through the real nodes, and a reopened store shows
 * what reached the file. Theme selection and the way back to the menu are only recorded. The
 * preview tests use node handles to notice when the effect miniature has been replaced, and the
 * layout tests compare rectangles in canvas units.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/services/AudioManager.h"
#include "client/services/CaptureFx.h"
#include "client/services/StrikeStyle.h"
#include "client/services/Themes.h"
#include "client/ui/SettingsScreen.h"
#include "platform/scene/Clip.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/Slider.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "tests/client/ui/ScreenFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Platform::Color;
using Platform::Handle;
using Platform::Node;
using Services::AudioManager;
using Services::CaptureFx;
using Services::StrikeStyle;

// Paths from the canvas down to the row in each block. The audio rows are named after their
// Russian labels, so a changed label changes the path.
constexpr const char* StrikeRow = "Settings/Stack/Strike/StrikeRow";
constexpr const char* FxRow = "Settings/Stack/Fx/FxRow";
constexpr const char* MusicRow = "Settings/Stack/Music/Audio_Музыка";
constexpr const char* SfxRow = "Settings/Stack/Sfx/Audio_Звуки";

// The settings screen, built on demand so a test can store values first; theme rows report
// their index through SelectTheme, the back button through ShowMenu.
class SettingsScreenTest : public ScreenFixture {
protected:
    // Store values before calling this, because the constructor reads them. It leaves the screen
    // in portrait with one frame laid out, so sizes can be read straight away.
    SettingsScreen& Build() {
        SettingsScreen::Actions act;
        // Only notes the index and leaves `themeIndex` alone, so tapping a row does not switch the
        // theme. Tests do that through Reskin.
        act.SelectTheme = [this](int index) { selected.push_back(index); };
        act.ShowMenu = [this] { ++menus; };
        settings = std::make_unique<SettingsScreen>(
            kit, host, ThemeFn(), [this] { return themeIndex; }, std::move(act), strike, fx, sprites,
            reskinHooks, Env());
        settings->Build(app.Canvas());
        settings->ApplyLayout(false);
        driver.AdvanceFrames(1);
        return *settings;
    }

    // 1920 x 1080: the landscape reference canvas of 1280 x 720 units.
    void Landscape(int width = 1920, int height = 1080) {
        // The window changes first, so ApplyLayout works with the new canvas width; the column
        // width depends on it. The extra frame settles the new sizes.
        Resize(width, height);
        settings->ApplyLayout(true);
        driver.AdvanceFrames(1);
    }

    // The row must have a child of this name: the result is dereferenced without a check.
    Node& Box(const char* row, const char* name) const { return *Get(row).FindChild(name); }
    // Children of a preview box by name.
    std::vector<Node*> InBox(const Node& box, std::string_view name) const {
        std::vector<Node*> out;
        for (std::size_t i = 0; i < box.ChildCount(); ++i) {
            if (box.Child(i).Name() == name) {
                out.push_back(&box.Child(i));
            }
        }
        return out;
    }
    Platform::Slider& SliderOf(const char* row) const {
        return *Get(row).FindChild("Slider")->GetComponent<Platform::Slider>();
    }
    // The first child of the effect box: a new one means the miniature played again.
    Handle<Node> FirstInFxBox() const { return Handle<Node>(&Box(FxRow, "FxPrev").Child(0)); }

    std::vector<int> selected;
    int menus = 0;
    // Declared last and so destroyed first, while the lists its callbacks write to and the
    // fixture's services still exist.
    std::unique_ptr<SettingsScreen> settings;
};

TEST_F(SettingsScreenTest, FreshInstallShowsTheFirstChoicesAndDefaultLevels) {
    Build();
    EXPECT_EQ(settings->Strike(), StrikeStyle::Dissolve);
    EXPECT_EQ(settings->Fx(), CaptureFx::FullJuice);
    // The counter shows the index plus one out of the number of choices, so index 0 of three reads
    // 1/3.
    EXPECT_EQ(Text(std::string(StrikeRow) + "/SN"), "Растворение   ·   1/3");
    EXPECT_EQ(Text(std::string(FxRow) + "/FN"), "Полный сок   ·   1/5");
    EXPECT_EQ(Text(std::string(MusicRow) + "/Pct"), "70%");
    EXPECT_EQ(Text(std::string(SfxRow) + "/Pct"), "100%");
    EXPECT_FLOAT_EQ(SliderOf(MusicRow).Value(), 0.7f);
    EXPECT_FLOAT_EQ(SliderOf(SfxRow).Value(), 1.0f);
    // Headers read in capitals; the stack holds the six blocks in order.
    EXPECT_EQ(Text("Settings/Stack/Themes/Sec_Оформление"), "ОФОРМЛЕНИЕ");
    EXPECT_EQ(Text("Settings/Stack/Strike/Sec_Зачёркивание"), "ЗАЧЁРКИВАНИЕ");
    EXPECT_EQ(Text("Settings/Stack/AudioHdr/Sec_Звук"), "ЗВУК");
    const Node& stack = Get("Settings/Stack");
    const char* blocks[] = {"Themes", "Strike", "Fx", "AudioHdr", "Music", "Sfx"};
    ASSERT_EQ(stack.ChildCount(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(stack.Child(i).Name(), blocks[i]);
    }
    EXPECT_EQ(Text("Settings/STitle"), "Настройки");
    EXPECT_NE(driver.Find("Settings/Btn_Назад"), nullptr);
}

TEST_F(SettingsScreenTest, StoredChoicesOutOfRangeAreClampedNotWrapped) {
    // Stored values and what the screen makes of them.
    struct Case {
        int strikeStored;
        int fxStored;
        StrikeStyle strike;
        CaptureFx fx;
    };
    const Case cases[] = {
        {7, 9, StrikeStyle::NeonGlow, CaptureFx::PixelDissolve},
        {-1, -3, StrikeStyle::Dissolve, CaptureFx::FullJuice},
        {1, 3, StrikeStyle::Spray, CaptureFx::SparksWave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strikeStored);
        StoreInt(SettingsScreen::StrikePrefKey, c.strikeStored);
        StoreInt(SettingsScreen::FxPrefKey, c.fxStored);
        // Constructed but never built: the choices are already clamped before any node exists.
        SettingsScreen screen(
            kit, host, ThemeFn(), [] { return 0; }, {}, strike, fx, sprites, reskinHooks, Env());
        EXPECT_EQ(screen.Strike(), c.strike);
        EXPECT_EQ(screen.Fx(), c.fx);
    }
}

TEST_F(SettingsScreenTest, StoredLevelsOutOfRangeAreClampedForShowing) {
    // 1.7 lies above the range and -0.5 below it, so the two rows check both ends, in the slider
    // as well as in the text.
    StoreFloat(AudioManager::KMusicVol, 1.7f);
    StoreFloat(AudioManager::KSfxVol, -0.5f);
    Build();
    EXPECT_EQ(Text(std::string(MusicRow) + "/Pct"), "100%");
    EXPECT_FLOAT_EQ(SliderOf(MusicRow).Value(), 1.0f);
    EXPECT_EQ(Text(std::string(SfxRow) + "/Pct"), "0%");
    EXPECT_FLOAT_EQ(SliderOf(SfxRow).Value(), 0.0f);
}

TEST_F(SettingsScreenTest, PercentRoundsHalvesToEven) {
    // 0.125 and 0.375 are exact in binary and land on true halves: 12.5 goes down to the even 12,
    // and 37.5 goes up to the even 38. Rounding halves up would show 13% for the first.
    const std::pair<float, const char*> cases[] = {
        {0.7f, "70%"}, {0.125f, "12%"}, {0.375f, "38%"}, {0.005f, "0%"}, {0.0f, "0%"}, {1.0f, "100%"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(SettingsScreen::PercentText(value), text) << value;
    }
}

TEST_F(SettingsScreenTest, ArrowsCycleWrapStoreAndSave) {
    // Starts on the last of the three styles, so the first tap on Next already has to wrap to 0,
    // and Prev then wraps back to 2.
    StoreInt(SettingsScreen::StrikePrefKey, 2);
    Build();
    ASSERT_EQ(settings->Strike(), StrikeStyle::NeonGlow);
    driver.Tap(std::string(StrikeRow) + "/Next>");
    EXPECT_EQ(settings->Strike(), StrikeStyle::Dissolve);
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(Reopened().GetInt(SettingsScreen::StrikePrefKey, -1), 0);
    EXPECT_EQ(Text(std::string(StrikeRow) + "/SN"), "Растворение   ·   1/3");
    driver.Tap(std::string(StrikeRow) + "/Prev<");
    EXPECT_EQ(settings->Strike(), StrikeStyle::NeonGlow);
    EXPECT_EQ(Reopened().GetInt(SettingsScreen::StrikePrefKey, -1), 2);

    ASSERT_EQ(settings->Fx(), CaptureFx::FullJuice);
    driver.Tap(std::string(FxRow) + "/Prev<");
    EXPECT_EQ(settings->Fx(), CaptureFx::PixelDissolve);
    EXPECT_EQ(Reopened().GetInt(SettingsScreen::FxPrefKey, -1), 4);
    // Compares only the last three bytes. They are plain ASCII, so cutting there cannot split a
    // Cyrillic letter.
    EXPECT_EQ(Text(std::string(FxRow) + "/FN").substr(Text(std::string(FxRow) + "/FN").size() - 3), "5/5");
    driver.Tap(std::string(FxRow) + "/Next>");
    EXPECT_EQ(settings->Fx(), CaptureFx::FullJuice);
    EXPECT_EQ(Reopened().GetInt(SettingsScreen::FxPrefKey, -1), 0);
}

TEST_F(SettingsScreenTest, SlidersStoreSaveAndShowTheirLevel) {
    Build();
    // Setting the value on the slider must be enough: label, store and file all follow from its
    // change.
    SliderOf(MusicRow).SetValue(0.25f);
    EXPECT_EQ(Text(std::string(MusicRow) + "/Pct"), "25%");
    EXPECT_FLOAT_EQ(Reopened().GetFloat(AudioManager::KMusicVol, -1.0f), 0.25f);
    SliderOf(SfxRow).SetValue(0.375f);
    EXPECT_EQ(Text(std::string(SfxRow) + "/Pct"), "38%");
    EXPECT_FLOAT_EQ(Reopened().GetFloat(AudioManager::KSfxVol, -1.0f), 0.375f);
    // The other level is untouched.
    EXPECT_FLOAT_EQ(Reopened().GetFloat(AudioManager::KMusicVol, -1.0f), 0.25f);
}

TEST_F(SettingsScreenTest, ThemeRowsSelectTheirThemeAndTheCurrentOneIsHighlighted) {
    Build();
    driver.Tap("Settings/Stack/Themes/Row_Royale");
    driver.Tap("Settings/Stack/Themes/Row_Neon"); // the current theme: still selected again
    driver.Tap("Settings/Stack/Themes/Row_Terracotta");
    EXPECT_EQ(selected, (std::vector<int>{2, 0, 4}));

    for (const int current : {Royale, Terracotta}) {
        SCOPED_TRACE(current);
        // Reskin repaints the tagged nodes. The highlight depends on which row is current, so the
        // screen's own ApplyTheme runs after it.
        Reskin(current);
        settings->ApplyTheme();
        const Services::Theme t = CurrentTheme();
        const auto& all = Services::Themes::All();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Node& row = Get("Settings/Stack/Themes/Row_" + all[i].Name);
            const bool sel = static_cast<int>(i) == current;
            // The selected row is mixed a fifth of the way towards the accent: a channel of 0.5
            // with an accent of 1.0 becomes 0.6.
            EXPECT_TRUE(SameColor(row.GetComponent<Platform::Image>()->GetColor(),
                                  sel ? Color::LerpUnclamped(t.Surface2, t.Accent, 0.2f) : t.Surface2));
            const auto& bar = *row.FindChild("Sel")->GetComponent<Platform::Image>();
            // Each row has its own selection bar in the accent colour, and only the current row's
            // bar is enabled. Moving the highlight therefore switches bars and creates no nodes.
            EXPECT_EQ(bar.IsEnabled(), sel) << all[i].Name;
            EXPECT_TRUE(SameColor(bar.GetColor(), t.Accent));
            EXPECT_TRUE(SameColor(row.FindChild("Nm")->GetComponent<Platform::Label>()->GetColor(), t.Ink));
            // The swatch keeps the row's own background whatever the current theme.
            EXPECT_TRUE(
                SameColor(row.FindChild("Sw")->GetComponent<Platform::Image>()->GetColor(), all[i].Bg));
        }
    }
}

TEST_F(SettingsScreenTest, BackButtonShowsTheMenu) {
    Build();
    driver.Tap("Settings/Btn_Назад");
    EXPECT_EQ(menus, 1);
}

TEST_F(SettingsScreenTest, StrikeSampleIsAStrokeOverFourCells) {
    Build();
    const Node& box = Box(StrikeRow, "Prev");
    EXPECT_NEAR(box.Size().y, 52.0f, 1e-4f);
    const auto cells = InBox(box, "sampleCell");
    ASSERT_EQ(cells.size(), 4u);
    const Services::Theme t = CurrentTheme();
    for (std::size_t i = 0; i < 4; ++i) {
        // Centres 60 units apart and symmetric about the middle: -90, -30, 30 and 90.
        EXPECT_TRUE(SamePoint(cells[i]->AnchoredPosition(), {-90.0f + 60.0f * static_cast<float>(i), 0.0f}));
        // Even cells stop at 78% of the way from background to surface, odd ones take the full
        // surface colour, which gives the sample its board pattern.
        const Color fill = Color::LerpUnclamped(t.Bg, t.Surface2, i % 2 == 0 ? 0.78f : 1.0f);
        EXPECT_TRUE(SameColor(cells[i]->GetComponent<Platform::Image>()->GetColor(), fill)) << i;
    }
    const auto bars = InBox(box, "Bar");
    ASSERT_EQ(bars.size(), 1u);
    // The stroke runs from the first centre to the last, 90 + 90 = 180, and is a fifth of the
    // 52-unit box height thick.
    EXPECT_TRUE(SamePoint(bars[0]->SizeDelta(), {180.0f, 10.4f}, 1e-4f));
    EXPECT_EQ(InBox(box, "spk").size(), 26u);

    // A new style replaces the sample rather than adding to it.
    driver.Tap(std::string(StrikeRow) + "/Next>");
    driver.Tap(std::string(StrikeRow) + "/Next>");
    ASSERT_EQ(settings->Strike(), StrikeStyle::NeonGlow);
    // The box node itself stays the same, so the reference taken before the taps is still valid
    // and only its children are new.
    EXPECT_EQ(InBox(box, "sampleCell").size(), 4u);
    EXPECT_EQ(InBox(box, "Bar").size(), 4u);
    EXPECT_TRUE(InBox(box, "spk").empty());
}

TEST_F(SettingsScreenTest, EffectMiniatureComposesItsParticlesPerEffect) {
    Build();
    const Node& box = Box(FxRow, "FxPrev");
    EXPECT_NE(box.GetComponent<Platform::Clip>(), nullptr);
    // An effect and the particles its miniature starts, by node name.
    struct Case {
        CaptureFx fx;
        std::map<std::string, std::size_t> particles;
    };
    const Case cases[] = {
        {CaptureFx::FullJuice, {{"Shock", 1}, {"Spark", 7}}},
        {CaptureFx::Sparkle, {{"Sparkle", 6}}},
        {CaptureFx::Bubbles, {{"Bubble", 3}}},
        {CaptureFx::SparksWave, {{"Shock", 1}, {"Spark", 7}}},
        {CaptureFx::PixelDissolve, {{"Pix", 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fx));
        // Ends for each effect, because cycling wraps through the five. The first case needs no
        // cycling and checks the play that Build started.
        while (settings->Fx() != c.fx) {
            settings->CycleFx(1);
        }
        // Three marks of five discs each, then the particles; nothing left of earlier plays.
        EXPECT_EQ(InBox(box, "fxbase").size(), 15u);
        std::size_t particles = 0;
        // Counted without advancing time after the cycle, so the particles have not yet faded out
        // and left the box.
        for (const auto& [name, count] : c.particles) {
            EXPECT_EQ(InBox(box, name).size(), count) << name;
            particles += count;
        }
        // The total also catches children with names that the case does not list. Full juice gives
        // 15 + 8 = 23, the pixel effect 15 + 12 = 27.
        EXPECT_EQ(box.ChildCount(), 15u + particles);
    }
}

TEST_F(SettingsScreenTest, EffectMarksSpreadWithTheBoxWidth) {
    Build();
    const Node& box = Box(FxRow, "FxPrev");
    ASSERT_NEAR(box.Size().x, 416.0f, 0.01f);
    // Played again now that the width is known, so the marks are placed for the 416 units checked
    // above.
    settings->PlayFxPreview();
    const auto discs = InBox(box, "fxbase");
    ASSERT_EQ(discs.size(), 15u);
    // The first disc of each mark sits on the mark's centre.
    const float centres[] = {-158.0f, 0.0f, 158.0f};
    for (std::size_t m = 0; m < 3; ++m) {
        // Each mark adds its five discs in a row, so every fifth one starts a new mark and is its
        // centre.
        const Node& centre = *discs[m * 5];
        EXPECT_TRUE(SamePoint(centre.AnchoredPosition(), {centres[m], 0.0f}));
        EXPECT_TRUE(SamePoint(centre.SizeDelta(), {26.0f, 26.0f}));
        EXPECT_TRUE(SameColor(centre.GetComponent<Platform::Image>()->GetColor(),
                              CurrentTheme().Strike.WithAlpha(0.85f)));
        EXPECT_TRUE(
            SamePoint(discs[m * 5 + 1]->AnchoredPosition(), {centres[m] - 0.7f * 46.0f, 0.28f * 46.0f}));
        EXPECT_TRUE(SamePoint(discs[m * 5 + 4]->SizeDelta(), {17.0f, 17.0f}));
    }
    // A box narrower than 240 units keeps the outer marks at +-70.
    Get("Settings/Stack/Fx").SetSizeWithCurrentAnchors(Platform::LayoutAxis::Horizontal, 400.0f);
    driver.AdvanceFrames(1);
    ASSERT_NEAR(box.Size().x, 216.0f, 0.01f);
    settings->PlayFxPreview();
    EXPECT_TRUE(SamePoint(InBox(box, "fxbase")[0]->AnchoredPosition(), {-70.0f, 0.0f}));
    EXPECT_TRUE(SamePoint(InBox(box, "fxbase")[10]->AnchoredPosition(), {70.0f, 0.0f}));
}

TEST_F(SettingsScreenTest, PreviewLoopRepeatsWhileShownAndOutlivesStoppingTheHost) {
    Build();
    // The handle follows one node, not a position: it reports the node gone once a new play has
    // cleared the box, even though a new first child has taken its place.
    Handle<Node> first = FirstInFxBox();
    driver.AdvanceSeconds(1.5f);
    EXPECT_FALSE(first.IsGone()) << "played again too early";
    driver.AdvanceSeconds(0.15f);
    EXPECT_TRUE(first.IsGone()) << "no second play after 1.6 s";

    // Leaving to the menu stops every routine of the application's host, not this loop.
    host.StopAll();
    EXPECT_TRUE(settings->IsPreviewLooping());
    first = FirstInFxBox();
    // 1.65 s is slightly more than one period, so at least one play falls into it wherever the
    // loop stands.
    driver.AdvanceSeconds(1.65f);
    EXPECT_TRUE(first.IsGone());

    // Hidden, it keeps its rhythm without playing.
    Get("Settings").SetActive(false);
    first = FirstInFxBox();
    // Longer than two periods of 1.6 s, so a loop that ignored the hidden state would have
    // replaced the node by now.
    driver.AdvanceSeconds(3.3f);
    EXPECT_FALSE(first.IsGone());
    EXPECT_TRUE(settings->IsPreviewLooping());
}

TEST_F(SettingsScreenTest, CyclingPlaysAtOnceWithoutResettingTheRhythm) {
    Build();
    driver.AdvanceSeconds(0.8f);
    Handle<Node> before = FirstInFxBox();
    driver.Tap(std::string(FxRow) + "/Next>");
    EXPECT_TRUE(before.IsGone());
    // The loop's next play is still due 1.6 s after its start, not 1.6 s after the tap.
    Handle<Node> cycled = FirstInFxBox();
    // 0.8 s before the tap and 0.8 s after it reach the loop's own 1.6 s. Had the tap restarted
    // the wait, only half of it would have passed and the node would still be there.
    driver.AdvanceSeconds(0.8f);
    EXPECT_TRUE(cycled.IsGone());
}

TEST_F(SettingsScreenTest, PortraitStacksTheBlocksInOneColumnThatFits) {
    Build();
    const Node& stack = Get("Settings/Stack");
    EXPECT_TRUE(stack.GetComponent<Platform::VerticalLayoutGroup>()->IsEnabled());
    EXPECT_NEAR(stack.Size().y, 1064.0f, 0.01f);
    // Canvas y grows upwards. Starting from the stack's top, each block must begin at or below the
    // end of the one before, which proves both the order and that none overlap.
    float previousBottom = driver.CanvasRect("Settings/Stack").YMax();
    for (const char* block : {"Themes", "Strike", "Fx", "AudioHdr", "Music", "Sfx"}) {
        SCOPED_TRACE(block);
        const std::string path = std::string("Settings/Stack/") + block;
        EXPECT_NEAR(Get(path).Size().x, 600.0f, 0.01f);
        const Platform::Rect rect = driver.CanvasRect(path);
        // The horizontal centre is half of the 720-unit canvas.
        EXPECT_NEAR(rect.x + rect.width / 2.0f, 360.0f, 0.01f);
        EXPECT_LE(rect.YMax(), previousBottom + 0.01f);
        previousBottom = rect.YMin();
    }
    // After the loop this is the bottom of the last block, so the whole column fits inside the
    // stack.
    EXPECT_GE(previousBottom, driver.CanvasRect("Settings/Stack").YMin());
    EXPECT_NEAR(Get("Settings/Stack/Themes/Row_Neon").Size().y, 56.0f, 0.01f);
    EXPECT_EQ(Get("Settings/Stack/AudioHdr/Sec_Звук").GetComponent<Platform::Label>()->GetAlignment(),
              Platform::Alignment::LowerLeft);
    EXPECT_TRUE(SamePoint(Get("Settings/Btn_Назад").SizeDelta(), {440.0f, 64.0f}));
    EXPECT_TRUE(SamePoint(Get("Settings/Btn_Назад").AnchoredPosition(), {0.0f, 28.0f}));
}

TEST_F(SettingsScreenTest, SquareLandscapeNarrowsTheColumnsSoTheyDoNotOverlap) {
    Build();
    Landscape(1000, 1000);
    // The distance between the two column anchors less a gap of 12. A 1000 x 1000 window gives a
    // canvas 960 units wide, so this is 451.2 - 12 = 439.2.
    const float w = (0.735f - 0.265f) * 960.0f - 12.0f;
    EXPECT_FLOAT_EQ(SettingsScreen::LandscapeColumnWidth(960.0f), w);
    // The same sum on 1280 units would give 589.6, so the normal landscape width is a cap of 500.
    EXPECT_FLOAT_EQ(SettingsScreen::LandscapeColumnWidth(1280.0f), 500.0f);
    for (const auto& [left, right] :
         {std::pair{"Themes", "Strike"}, std::pair{"Themes", "Fx"}, std::pair{"Music", "Sfx"}}) {
        SCOPED_TRACE(left);
        const Platform::Rect a = driver.CanvasRect(std::string("Settings/Stack/") + left);
        const Platform::Rect b = driver.CanvasRect(std::string("Settings/Stack/") + right);
        EXPECT_NEAR(a.width, w, 0.01f);
        // The anchors are 451.2 apart and each column is 439.2 wide, which leaves exactly the gap
        // of 12.
        EXPECT_NEAR(b.XMin() - a.XMax(), 12.0f, 0.01f);
    }
    // The sound header spans both columns plus 40: 918.4 here, and 1040 with full columns of 500.
    EXPECT_NEAR(driver.CanvasRect("Settings/Stack/AudioHdr").width, 2.0f * w + 40.0f, 0.01f);
    // Still inside the screen.
    EXPECT_GE(driver.CanvasRect("Settings/Stack/Themes").XMin(), 0.0f);
    EXPECT_LE(driver.CanvasRect("Settings/Stack/Strike").XMax(), 960.0f);
}

TEST_F(SettingsScreenTest, LandscapePlacesTheBlocksInTwoColumns) {
    Build();
    Landscape();
    // The layout group has to be off, or it would put the blocks back into one column and override
    // their own positions.
    EXPECT_FALSE(Get("Settings/Stack").GetComponent<Platform::VerticalLayoutGroup>()->IsEnabled());
    // A block's landscape place: anchor x, top and width.
    struct Case {
        const char* block;
        float ax;
        float y;
        float w;
    };
    const Case cases[] = {
        {"Themes", 0.265f, 0.0f, 500.0f},   {"Strike", 0.735f, 0.0f, 500.0f},
        {"Fx", 0.735f, -192.0f, 500.0f},    {"AudioHdr", 0.5f, -379.0f, 1040.0f},
        {"Music", 0.265f, -423.0f, 500.0f}, {"Sfx", 0.735f, -423.0f, 500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const Node& block = Get(std::string("Settings/Stack/") + c.block);
        EXPECT_TRUE(SamePoint(block.AnchorMin(), {c.ax, 1.0f}));
        EXPECT_TRUE(SamePoint(block.AnchorMax(), {c.ax, 1.0f}));
        EXPECT_TRUE(SamePoint(block.Pivot(), {0.5f, 1.0f}));
        // With anchor and pivot at the top, y is the distance down from the stack's top edge.
        // Music and Sfx share -423 and so stand side by side.
        EXPECT_TRUE(SamePoint(block.AnchoredPosition(), {0.0f, c.y}));
        EXPECT_NEAR(block.Size().x, c.w, 0.01f);
    }
    // The effect block's bottom is level with the themes' bottom.
    EXPECT_NEAR(driver.CanvasRect("Settings/Stack/Fx").YMin(),
                driver.CanvasRect("Settings/Stack/Themes").YMin(), 0.01f);
    EXPECT_EQ(Get("Settings/Stack/AudioHdr/Sec_Звук").GetComponent<Platform::Label>()->GetAlignment(),
              Platform::Alignment::LowerCenter);
    EXPECT_TRUE(SamePoint(Get("Settings/Btn_Назад").SizeDelta(), {540.0f, 60.0f}));
    EXPECT_TRUE(SamePoint(Get("Settings/Btn_Назад").AnchoredPosition(), {0.0f, 50.0f}));

    // And back: one column again.
    Resize(720, 1280);
    // Going back must also undo the anchors and widths set for landscape, not just switch the
    // layout group on again.
    settings->ApplyLayout(false);
    driver.AdvanceFrames(1);
    // The rectangle's x is its left edge, so half the 600-unit width is added to get the centre at
    // 360.
    EXPECT_NEAR(driver.CanvasRect("Settings/Stack/Fx").x + 300.0f, 360.0f, 0.01f);
    // The bottom of the strike block lies above the top of the effect block, so they are stacked
    // again with a space between them.
    EXPECT_GT(driver.CanvasRect("Settings/Stack/Strike").YMin(),
              driver.CanvasRect("Settings/Stack/Fx").YMax());
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
