/*
 * Drives a real onboarding screen through its buttons and checks the nodes it produces: the
 * five-step walk, the dots, the small board picture of each step, the two layouts and the stored
 * "done" flag. The fixture builds the screen once, hidden, with Show, taps and ApplyLayout then
 * changing it. Finish and FadeIn are replaced by recorders, so the tests see that they were asked
 * for without the rest of the application. The strike style is read through a getter, which lets a
 * test change it between two steps. Expected colours come from the current theme, and expected
 * positions are recomputed here or written out as numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/services/StrikeStyle.h"
#include "client/ui/OnboardingScreen.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "tests/client/ui/ScreenFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Platform::Node;
using Platform::Vector2;
using Services::StrikeStyle;

// A built onboarding beside a stand-in "Menu" panel (so "the front" means something), with
// a strike-style getter that reads `style` and actions that count finishes and record fades.
class OnboardingScreenTest : public ScreenFixture {
protected:
    // The order matters for the front test: "Menu" is created before the screen and "Lobby" after
    // it, so the onboarding panel starts in the middle and can only end up last if Show moves it.
    OnboardingScreenTest() {
        app.Canvas().CreateChild("Menu");
        OnboardingScreen::Actions act;
        // Only records the request: no fade runs, so the panel's look does not depend on time in
        // these tests. A later call overwrites an earlier one.
        act.FadeIn = [this](Node& node, float seconds) {
            fadedNode = &node;
            fadeSeconds = seconds;
        };
        act.Finish = [this] { ++finishes; };
        // The style getter reads the member when it is called, not when the screen is built, so
        // assigning `style` in a test reaches the existing screen.
        onboarding = std::make_unique<OnboardingScreen>(
            kit, ThemeFn(), sprites, strike, [this] { return style; }, std::move(act), Env());
        onboarding->Build(app.Canvas());
        onboarding->ApplyLayout(false);
        // Another screen built later, as the lobby is in the game.
        app.Canvas().CreateChild("Lobby");
        driver.AdvanceFrames(1);
    }

    // Show always leads back to step 0, so tests call this again to restart. The frame afterwards
    // lets sizes settle before they are read.
    void ShowAndSettle() {
        onboarding->Show();
        driver.AdvanceFrames(1);
    }

    // The picture's nodes of one name, in build order.
    std::vector<Node*> IllusNodes(std::string_view name) const {
        std::vector<Node*> out;
        Node& illus = Get("Onboard/Illus");
        // Looks at direct children only. Child order is build order, so the cells named "c" come
        // out from left to right.
        for (std::size_t i = 0; i < illus.ChildCount(); ++i) {
            if (illus.Child(i).Name() == name) {
                out.push_back(&illus.Child(i));
            }
        }
        return out;
    }

    StrikeStyle style = StrikeStyle::Dissolve;
    int finishes = 0;
    Node* fadedNode = nullptr;
    float fadeSeconds = 0.0f;
    // Declared last, so it is destroyed before the members that its callbacks write to, and before
    // the base fixture takes down the canvas.
    std::unique_ptr<OnboardingScreen> onboarding;
};

// The panel must be built but inactive: nothing is shown until Show is called. The button paths
// contain their Russian labels, because the nodes are named "Btn_" plus the label.
TEST_F(OnboardingScreenTest, BuildsHiddenWithItsNamedParts) {
    EXPECT_FALSE(Get("Onboard").IsActiveSelf());
    for (const char* path : {"Onboard/OTitle", "Onboard/Illus", "Onboard/OText", "Onboard/Dots",
                             "Onboard/OBtns/Btn_Пропустить", "Onboard/OBtns/Btn_Далее"}) {
        EXPECT_NE(driver.Find(path), nullptr) << path;
    }
    EXPECT_EQ(Get("Onboard/Dots").ChildCount(), 5u);
    EXPECT_TRUE(Get("Onboard/OText").GetComponent<Platform::Label>()->Wrap());
    EXPECT_FALSE(Get("Onboard/OTitle").GetComponent<Platform::Label>()->Wrap());
}

// With "Menu", the panel and "Lobby" under the canvas, the panel has to move from the middle to
// the last sibling index, ChildCount() - 1.
TEST_F(OnboardingScreenTest, ShowBringsThePanelToTheFrontAtTheFirstStepAndFadesIn) {
    ShowAndSettle();
    Node& panel = Get("Onboard");
    EXPECT_TRUE(panel.IsActiveSelf());
    EXPECT_EQ(panel.SiblingIndex(), app.Canvas().ChildCount() - 1);
    EXPECT_EQ(fadedNode, &panel);
    EXPECT_FLOAT_EQ(fadeSeconds, 0.18f);
    EXPECT_EQ(Text("Onboard/OTitle"), "Это не крестики-нолики");
    EXPECT_EQ(Text("Onboard/OBtns/Btn_Далее/Label"), "Далее");
}

TEST_F(OnboardingScreenTest, NextWalksThroughTheFiveStepsAndFinishesOnTheLast) {
    ShowAndSettle();
    // Each round checks a step and then taps, so the five taps cover four moves and one finish.
    // The checks inside the loop also prove that nothing is finished or stored before the fifth
    // tap.
    for (int step = 0; step < OnboardingScreen::StepCount; ++step) {
        SCOPED_TRACE(step);
        const auto i = static_cast<std::size_t>(step);
        EXPECT_EQ(onboarding->CurrentStep(), step);
        EXPECT_EQ(Text("Onboard/OTitle"), OnboardingScreen::ONB_TITLE[i]);
        EXPECT_EQ(Text("Onboard/OText"), OnboardingScreen::ONB_TEXT[i]);
        // Only the label changes on the last step. The node stays "Btn_Далее", which is why the
        // same path works for the tap in each round.
        EXPECT_EQ(Text("Onboard/OBtns/Btn_Далее/Label"), step == 4 ? "Поехали!" : "Далее");
        const Node& dots = Get("Onboard/Dots");
        for (std::size_t d = 0; d < dots.ChildCount(); ++d) {
            const Services::Theme t = CurrentTheme();
            EXPECT_TRUE(SameColor(dots.Child(d).GetComponent<Platform::Image>()->GetColor(),
                                  d == i ? t.Accent : t.Mut.WithAlpha(0.4f)))
                << "dot " << d;
        }
        EXPECT_EQ(finishes, 0);
        EXPECT_FALSE(prefs->HasKey(OnboardingScreen::PrefKey));
        driver.Tap("Onboard/OBtns/Btn_Далее");
    }
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(Get("Onboard").IsActiveSelf());
    // Reads the file through a second store, so the flag must have been saved, not merely set in
    // memory.
    EXPECT_EQ(Reopened().GetInt(OnboardingScreen::PrefKey, 0), 1);
}

// Accent and Mut lie close together in some palettes (gold on gold, brown on brown): the
// current dot must still stand out by its size and by how it shows against the background.
TEST_F(OnboardingScreenTest, TheCurrentDotStandsOutInEveryTheme) {
    for (int index = 0; index < static_cast<int>(Services::Themes::Count); ++index) {
        Reskin(index);
        // The panel is still open from the previous theme at step 1. Showing it again returns it
        // to step 0, so the single tap below makes dot 1 current each time.
        ShowAndSettle();
        driver.Tap("Onboard/OBtns/Btn_Далее");
        driver.AdvanceFrames(1);
        const Services::Theme t = CurrentTheme();
        SCOPED_TRACE(t.Name);
        const Node& dots = Get("Onboard/Dots");
        // A dot's colour as it shows over the screen's background.
        const auto shown = [&](std::size_t d) {
            const Platform::Color c = dots.Child(d).GetComponent<Platform::Image>()->GetColor();
            // Blends by the colour's own alpha, since a raw comparison would ignore it. For
            // example, a channel of 0.6 at alpha 0.4 over a background of 0.1 shows as 0.1 + 0.5 *
            // 0.4 = 0.3.
            return Platform::Color::LerpUnclamped(t.Bg, c.WithAlpha(1.0f), c.a);
        };
        const Platform::Rect current = dots.Child(1).GetRect();
        for (const std::size_t other : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
            const Platform::Rect rect = dots.Child(other).GetRect();
            // Compares areas, not sides: the current dot must cover at least two and a half times
            // as much as another one.
            EXPECT_GE(current.width * current.height, 2.5f * rect.width * rect.height) << "dot " << other;
            const Platform::Color a = shown(1);
            const Platform::Color b = shown(other);
            // Sum of the channel differences, from 0 for equal colours up to 3 for black against
            // white.
            const float distance = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            EXPECT_GT(distance, 0.3f) << "dot " << other;
        }
    }
}

TEST_F(OnboardingScreenTest, SkipFinishesAtOnceFromAnyStepAndShowStartsOver) {
    // Covers the first step, a middle one and the last. Four taps reach step 4 without finishing,
    // since only a fifth tap would do that.
    for (const int skipAt : {0, 3, 4}) {
        SCOPED_TRACE(skipAt);
        ShowAndSettle();
        EXPECT_EQ(onboarding->CurrentStep(), 0);
        EXPECT_EQ(Text("Onboard/OTitle"), OnboardingScreen::ONB_TITLE[0]);
        for (int i = 0; i < skipAt; ++i) {
            driver.Tap("Onboard/OBtns/Btn_Далее");
        }
        // Taken after the walk to the step, so the difference counts the skip tap alone.
        const int before = finishes;
        driver.Tap("Onboard/OBtns/Btn_Пропустить");
        EXPECT_EQ(finishes, before + 1);
        EXPECT_FALSE(Get("Onboard").IsActiveSelf());
        EXPECT_EQ(Reopened().GetInt(OnboardingScreen::PrefKey, 0), 1);
    }
}

TEST_F(OnboardingScreenTest, CellSizeFitsTheRowAndTheScoreBesideIt) {
    const Vector2 area{540.0f, 300.0f};
    // Two and three cells get the same 108, so the width does not limit them here. Five cells
    // shrink to 76.8: with four gaps of 8 they take 416 of the 540 units, which leaves room for
    // the frame and the score.
    EXPECT_FLOAT_EQ(OnboardingScreen::CellSizeFor(2, area), 108.0f);
    EXPECT_FLOAT_EQ(OnboardingScreen::CellSizeFor(3, area), 108.0f);
    EXPECT_FLOAT_EQ(OnboardingScreen::CellSizeFor(5, area), 76.8f);
    // A low area limits by height.
    EXPECT_FLOAT_EQ(OnboardingScreen::CellSizeFor(2, {540.0f, 120.0f}), 60.0f);
}

TEST_F(OnboardingScreenTest, PicturesShowTheirPiecesStrikesAndScores) {
    // A step and what its picture holds: shift, cell size, pieces and whether it is struck.
    struct Case {
        int step;
        float shift; // g
        float cell;  // d
        int pieces;
        bool struck;
    };
    const Case cases[] = {
        {0, 0.0f, 108.0f, 2, false}, {1, 0.0f, 108.0f, 1, false}, {2, -33.0f, 108.0f, 3, true},
        {3, -33.0f, 76.8f, 5, true}, {4, 0.0f, 76.8f, 5, false},
    };
    ShowAndSettle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Steps only move forward, so the cases must stay in ascending order. A case below the
        // current step would tap nothing and check the wrong picture.
        while (onboarding->CurrentStep() < c.step) {
            driver.Tap("Onboard/OBtns/Btn_Далее");
        }
        const auto spec = OnboardingScreen::ONB_SPEC[static_cast<std::size_t>(c.step)];
        const float n = static_cast<float>(spec.size());
        // Distance between neighbouring cell centres: the cell plus a gap of 8.
        const float f = c.cell + 8.0f;
        const auto frames = IllusNodes("OnbFrame");
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(SamePoint(frames[0]->AnchoredPosition(), {c.shift, -10.0f}));
        // The last cell has no gap after it, hence the - 8, and the frame adds 22 in both
        // directions. At step 3 that is 84.8 * 5 - 8 + 22 = 438 wide and 98.8 high.
        EXPECT_TRUE(SamePoint(frames[0]->SizeDelta(), {f * n - 8.0f + 22.0f, c.cell + 22.0f}));

        const auto cells = IllusNodes("c");
        ASSERT_EQ(cells.size(), spec.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Centres the row on the shift. Two cells with f = 116 and no shift sit at -58 and 58.
            const float x = c.shift + f * (1.0f - n) / 2.0f + f * static_cast<float>(i);
            EXPECT_TRUE(SamePoint(cells[i]->AnchoredPosition(), {x, -10.0f})) << "cell " << i;
            const Services::Theme t = CurrentTheme();
            EXPECT_TRUE(SameColor(cells[i]->GetComponent<Platform::Image>()->GetColor(),
                                  i % 2 == 0 ? t.CellA : t.CellB));
        }
        const auto pieces = IllusNodes("p");
        EXPECT_EQ(static_cast<int>(pieces.size()), c.pieces);
        // Only the presence of bars is checked, because their number depends on the strike style.
        // The score label appears exactly once, and only beside a struck row.
        EXPECT_EQ(IllusNodes("Bar").empty(), !c.struck);
        EXPECT_EQ(IllusNodes("Sc").size(), c.struck ? 1u : 0u);
    }
}

TEST_F(OnboardingScreenTest, ComboStepStrikesAllFiveCellsWithItsScoreOnTheRight) {
    ShowAndSettle();
    for (int i = 0; i < 3; ++i) {
        driver.Tap("Onboard/OBtns/Btn_Далее");
    }
    ASSERT_EQ(onboarding->CurrentStep(), 3);
    const auto cells = IllusNodes("c");
    // The centres are -33 + 84.8 * (i - 2), where 84.8 is the 76.8 cell plus the gap of 8 and -33
    // is the shift that makes room for the score.
    const float expected[] = {-202.6f, -117.8f, -33.0f, 51.8f, 136.6f};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(cells[i]->AnchoredPosition().x, expected[i], 1e-3f);
    }
    // The stroke runs from the first cell's centre to the last, through both O pieces.
    const auto bars = IllusNodes("Bar");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_TRUE(SamePoint(bars[0]->AnchoredPosition(), {-33.0f, -10.0f}, 1e-3f));
    // The length is four cell distances, 4 * 84.8 = 339.2, and the thickness below is a fifth of
    // the cell, 0.2 * 76.8 = 15.36.
    EXPECT_NEAR(bars[0]->SizeDelta().x, 136.6f + 202.6f, 1e-3f);
    EXPECT_NEAR(bars[0]->SizeDelta().y, 15.36f, 1e-4f);
    EXPECT_TRUE(SameColor(bars[0]->GetComponent<Platform::Image>()->GetColor(), CurrentTheme().Strike));
    const auto score = IllusNodes("Sc");
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0]->GetComponent<Platform::Label>()->Text(), "+6");
    EXPECT_TRUE(SamePoint(score[0]->AnchoredPosition(), {227.0f, -10.0f}, 1e-3f));
}

TEST_F(OnboardingScreenTest, NextRenderedStepUsesTheStrikeStyleChosenMeanwhile) {
    ShowAndSettle();
    driver.Tap("Onboard/OBtns/Btn_Далее");
    // Changed at step 1, whose picture has no strike. Step 2 is the first struck one, so its bars
    // show which style was read when it was drawn.
    style = StrikeStyle::NeonGlow;
    driver.Tap("Onboard/OBtns/Btn_Далее");
    ASSERT_EQ(onboarding->CurrentStep(), 2);
    // Neon glow: three widening layers and a core, no sparks.
    EXPECT_EQ(IllusNodes("Bar").size(), 4u);
    EXPECT_TRUE(IllusNodes("spk").empty());
    // The picture of the previous step is gone, not stacked under the new one.
    EXPECT_EQ(IllusNodes("OnbFrame").size(), 1u);
}

TEST_F(OnboardingScreenTest, LayoutMovesOnlyTheHeightsAndTheButtonRow) {
    // An orientation and the heights of the title, picture, text and dots.
    struct Case {
        bool landscape;
        float title;
        float illus;
        float text;
        float dots;
    };
    // The heights are vertical anchors, fractions of the panel measured from the bottom, so a
    // block keeps its relative place when the window changes.
    for (const Case& c : {Case{false, 0.82f, 0.62f, 0.45f, 0.26f}, Case{true, 0.8f, 0.575f, 0.4f, 0.22f}}) {
        SCOPED_TRACE(c.landscape);
        onboarding->ApplyLayout(c.landscape);
        EXPECT_TRUE(SamePoint(Get("Onboard/OTitle").AnchorMin(), {0.0f, c.title}));
        EXPECT_TRUE(SamePoint(Get("Onboard/OTitle").AnchorMax(), {1.0f, c.title}));
        EXPECT_TRUE(SamePoint(Get("Onboard/Illus").AnchorMin(), {0.5f, c.illus}));
        EXPECT_TRUE(SamePoint(Get("Onboard/OText").AnchorMax(), {0.5f, c.text}));
        // The pivot at the top edge makes longer text grow downwards from its anchor instead of up
        // into the picture.
        EXPECT_TRUE(SamePoint(Get("Onboard/OText").Pivot(), {0.5f, 1.0f}));
        EXPECT_TRUE(SamePoint(Get("Onboard/Dots").AnchorMin(), {0.5f, c.dots}));
        const Node& buttons = Get("Onboard/OBtns");
        EXPECT_TRUE(SamePoint(buttons.Pivot(), {0.5f, 0.0f}));
        if (c.landscape) {
            EXPECT_TRUE(SamePoint(buttons.AnchorMin(), {0.5f, 0.0f}));
            EXPECT_TRUE(SamePoint(buttons.AnchorMax(), {0.5f, 0.0f}));
            EXPECT_TRUE(SamePoint(buttons.SizeDelta(), {620.0f, 72.0f}));
            EXPECT_TRUE(SamePoint(buttons.AnchoredPosition(), {0.0f, 44.0f}));
        } else {
            EXPECT_TRUE(SamePoint(buttons.AnchorMin(), {0.0f, 0.0f}));
            EXPECT_TRUE(SamePoint(buttons.AnchorMax(), {1.0f, 0.0f}));
            // With anchors at both sides the width is relative to the parent: -60 means 60 units
            // narrower than the panel, 660 on a 720-unit canvas.
            EXPECT_TRUE(SamePoint(buttons.SizeDelta(), {-60.0f, 72.0f}));
            EXPECT_TRUE(SamePoint(buttons.AnchoredPosition(), {0.0f, 40.0f}));
        }
    }
    // In landscape (a 1000 x 1000 window) both buttons share the 620-unit row.
    Resize(1000, 1000);
    onboarding->ApplyLayout(true);
    ShowAndSettle();
    // The row's 620 units lose 60 and 16 before they are halved, which leaves 272 for each button.
    EXPECT_NEAR(Get("Onboard/OBtns/Btn_Далее").Size().x, (620.0f - 60.0f - 16.0f) / 2.0f, 0.01f);
    EXPECT_NEAR(Get("Onboard/OBtns/Btn_Далее").Size().y, 72.0f, 0.01f);
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
