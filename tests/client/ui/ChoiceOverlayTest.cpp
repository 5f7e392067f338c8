/*
 * Pins down the numbers and behaviour of ChoiceOverlay, a layer that offers several ways to strike
 * a line as plates and reports the index of the tapped one. The plain TEST cases feed tables to
 * its static geometry functions with no screen behind them. The fixture then builds one overlay on
 * the game node, and its tests drive it through Show, ApplyLayout and simulated taps, reading the
 * resulting nodes by name. Show creates the plates, but a frame has to run after it before their
 * laid-out sizes and corners can be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "BoardSceneFixture.h"
#include "client/services/AudioManager.h"
#include "client/ui/ChoiceOverlay.h"
#include "client/ui/Themed.h"
#include "core/Axis.h"
#include "platform/app/TestDriverError.h"
#include "platform/audio/AudioDevice.h"
#include "platform/scene/Button.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "platform/store/PreferenceStore.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Core::Axis;
using Core::Pos;
using Platform::Color;
using Platform::Node;
using Platform::Vector2;
using Window = ChoiceOverlay::PreviewWindow;
using PlateSize = ChoiceOverlay::PlateSize;

// Section: pure geometry.

struct WindowCase {
    const char* name;
    std::vector<Pos> crossed;
    // Brace order is first row, last row, first column, last column, then the side in cells. Both
    // ends are inclusive, so rows 0..4 go with a side of 5.
    Window expected;
};

// The line's bounds take one cell of margin, are cut at the board's edge, and the shorter
// direction grows until the window is a square of at least 5. FiveAcross: columns 1..5 become
// 0..6, seven wide; row 6 becomes 5..7 and, with no room below row 7, grows upward to 1..7.
TEST(ChoicePreviewWindowTest, CropsAFiveToEightCellSquareAroundTheLine) {
    const std::vector<WindowCase> cases{
        // Row 0 has no row above: the two extra rows come from below.
        {"Row0Triple", {Pos(0, 2), Pos(0, 3), Pos(0, 4)}, {0, 4, 1, 5, 5}},
        {"FullRow",
         {Pos(3, 0), Pos(3, 1), Pos(3, 2), Pos(3, 3), Pos(3, 4), Pos(3, 5), Pos(3, 6), Pos(3, 7)},
         {0, 7, 0, 7, 8}},
        // Both sides have room: the side of row 0 / column 0 takes the odd extra cell.
        {"MiddleVertical", {Pos(2, 4), Pos(3, 4), Pos(4, 4)}, {1, 5, 2, 6, 5}},
        {"BottomRightCorner", {Pos(5, 5), Pos(6, 6), Pos(7, 7)}, {3, 7, 3, 7, 5}},
        // Six crossed cells and a margin: a 7-cell window on the diagonal.
        {"LongDiagonal", {Pos(1, 1), Pos(2, 2), Pos(3, 3), Pos(4, 4), Pos(5, 5), Pos(6, 6)}, {0, 7, 0, 7, 8}},
        {"FiveAcross", {Pos(6, 1), Pos(6, 2), Pos(6, 3), Pos(6, 4), Pos(6, 5)}, {1, 7, 0, 6, 7}},
    };
    for (const WindowCase& c : cases) {
        // Horizontal is passed for the vertical and diagonal cases too, so the window has to
        // follow from the crossed cells and not from the axis.
        const auto opt = BoardSceneFixture::Line(Axis::Horizontal, c.crossed);
        const Window w = ChoiceOverlay::WindowFor(opt);
        EXPECT_EQ(w, c.expected) << c.name << ": rows " << w.rStart << ".." << w.rEnd << ", columns "
                                 << w.cStart << ".." << w.cEnd << ", side " << w.n;
        EXPECT_EQ(w.rEnd - w.rStart + 1, w.n) << c.name;
        EXPECT_EQ(w.cEnd - w.cStart + 1, w.n) << c.name;
    }
}

// Portrait stacks the plates and divides the panel's height among them; landscape sets them side
// by side and divides its width. The tile is the plate's height less 44 in portrait and 0.52 of
// its width in landscape.
struct PlateCase {
    const char* name;
    bool landscape;
    int count;
    Vector2 panel;
    PlateSize expected;
};

// Portrait height is (panel height - 210 - 20 per gap) / count, held within 132 to 250. Landscape
// width is (panel width - 160 - 24 per gap) / count, held within 268 to 360.
// PortraitTinyHeldAt132: (400 - 210 - 40) / 3 = 50, raised to 132. LandscapeFourHeldAt268: (1280 -
// 160 - 72) / 4 = 262, raised to 268.
TEST(ChoicePlateSizeTest, FitsThePlatesToThePanelWithinTheirLimits) {
    const std::vector<PlateCase> cases{
        // (1280 - 210 - 20) / 2 = 525, held at 250; the tile is then 206.
        {"PortraitTwo", false, 2, {720.0f, 1280.0f}, {430.0f, 250.0f, 206.0f}},
        // (720 - 210 - 40) / 3 = 156.7; tile 112.7.
        {"PortraitThreeShort", false, 3, {1280.0f, 720.0f}, {430.0f, 470.0f / 3.0f, 470.0f / 3.0f - 44.0f}},
        {"PortraitTinyHeldAt132", false, 3, {720.0f, 400.0f}, {430.0f, 132.0f, 88.0f}},
        // (1280 - 160 - 48) / 3 = 357.3; tile 0.52 of it.
        {"LandscapeThree", true, 3, {1280.0f, 720.0f}, {1072.0f / 3.0f, 250.0f, 1072.0f / 3.0f * 0.52f}},
        {"LandscapeOneHeldAt360", true, 1, {1280.0f, 720.0f}, {360.0f, 250.0f, 187.2f}},
        {"LandscapeFourHeldAt268", true, 4, {1280.0f, 720.0f}, {268.0f, 250.0f, 268.0f * 0.52f}},
        // A panel not laid out yet counts as 1280 both ways.
        {"UnsizedPanel", true, 2, {0.0f, 1.0f}, {360.0f, 250.0f, 187.2f}},
        {"UnsizedPanelPortrait", false, 2, {0.0f, 0.0f}, {430.0f, 250.0f, 206.0f}},
    };
    for (const PlateCase& c : cases) {
        const PlateSize s = ChoiceOverlay::PlateSizeFor(c.landscape, c.count, c.panel);
        EXPECT_NEAR(s.w, c.expected.w, 1e-3f) << c.name;
        EXPECT_NEAR(s.h, c.expected.h, 1e-3f) << c.name;
        EXPECT_NEAR(s.tile, c.expected.tile, 1e-3f) << c.name;
    }
}

// The result is measured from the window's centre with y pointing up. For cell (0, 1) in a
// 100-unit window that starts at row 0 and column 1, with cells of 20: x = -50 + 0.5 × 20 = -40
// and y = 50 - 0.5 × 20 = 40.
TEST(ChoiceMiniCenterTest, CountsRowsDownAndColumnsRightFromTheWindowCorner) {
    EXPECT_EQ(ChoiceOverlay::MiniCenter(0, 1, 0, 1, 100.0f, 100.0f, 20.0f), (Vector2{-40.0f, 40.0f}));
    EXPECT_EQ(ChoiceOverlay::MiniCenter(4, 5, 0, 1, 100.0f, 100.0f, 20.0f), (Vector2{40.0f, -40.0f}));
    EXPECT_EQ(ChoiceOverlay::MiniCenter(2, 3, 0, 1, 100.0f, 100.0f, 20.0f), (Vector2{0.0f, 0.0f}));
}

// Section: the overlay on a screen.

class ChoiceOverlayTest : public BoardSceneFixture {
protected:
    // The strike style and the effects go in as getters, so a test may still change strikeStyle
    // after the overlay is built, as long as it does so before Show.
    ChoiceOverlayTest() {
        overlay = std::make_unique<ChoiceOverlay>(
            ui, theme, strike, [this] { return strikeStyle; }, [this] { return &fx; }, sprites.X, sprites.O,
            host);
        // Build has to come before the Bottom node, so that the layer starts out beneath a sibling
        // which Show must overtake.
        overlay->Build(*game);
        // Something drawn after the overlay, like the game screen's bottom bar.
        game->CreateChild("Bottom");
    }

    // Two ways of striking row 2 with the move at (2, 3): a bare triple and a run of four.
    std::vector<Core::CaptureResolution> RowOptions() const {
        return {Line(Axis::Horizontal, {Pos(2, 1), Pos(2, 2), Pos(2, 3)}),
                Line(Axis::Horizontal, {Pos(2, 2), Pos(2, 3), Pos(2, 4), Pos(2, 5)})};
    }
    // A positive value is a live piece and a negative one a struck piece, with 1 for X and 2 for
    // O. (2, 3) stays empty because the move is still pending; (1, 3) is a struck O and (3, 3) a
    // live O off the line.
    Core::Board RowBoard() const {
        Core::Board b;
        b.Set(2, 1, 1);
        b.Set(2, 2, 1);
        b.Set(2, 4, 1);
        b.Set(2, 5, 2);
        b.Set(1, 3, -2);
        b.Set(3, 3, 2);
        return b;
    }
    void ShowRow(int mult = 1) {
        overlay->Show("Что зачеркнуть?", RowBoard(), Pos(2, 3), Core::Player::X, RowOptions(), mult,
                      [this](int i) { picks.push_back(i); });
    }

    Node& Panel() const { return *overlay->Panel(); }
    Node& Plates() const { return *Panel().FindChild("Plates"); }
    // Plate i belongs to option i. Show and a change of orientation destroy the plates, so a
    // reference taken here must not be used after either.
    Node& Plate(std::size_t i) const { return Plates().Child(i); }
    static std::string Text(const Node& parent, const char* path) {
        return parent.Find(path)->GetComponent<Platform::Label>()->Text();
    }

    // A tap at the centre of a node that a name cannot tell from its siblings.
    void TapNode(const Node& node) {
        // Corners 0 and 2 lie diagonally opposite, so their mean is the centre; the scale factor
        // turns canvas units into the units of input events. A frame must have laid the node out
        // first, or the tap lands elsewhere.
        const auto corners = node.GetWorldCorners();
        const Vector2 centre = (corners[0] + corners[2]) / 2.0f * app.Tree().ScaleFactor();
        app.QueueInput(
            {Platform::InputEvent::Kind::PointerDown, Platform::TestDriver::PointerId, centre, {}});
        Frames();
        app.QueueInput({Platform::InputEvent::Kind::PointerUp, Platform::TestDriver::PointerId, centre, {}});
        Frames();
    }

    // As a member of the derived fixture it is destroyed before the base's members, so the
    // services and the captured this that it was given outlive it.
    std::unique_ptr<ChoiceOverlay> overlay;
    std::vector<int> picks;
};

TEST_F(ChoiceOverlayTest, BuildsAHiddenDimmedLayerWithPromptHintAndPlateColumn) {
    EXPECT_EQ(ChildNames(Panel()), (std::vector<std::string>{"Prompt", "Hint", "Plates"}));
    EXPECT_FALSE(Panel().IsActiveSelf());
    EXPECT_EQ(ImageOf(Panel()).GetColor(), (Color{0.0f, 0.0f, 0.0f, 0.82f}));
    EXPECT_EQ(Panel().AnchorMax(), (Vector2{1.0f, 1.0f}));

    const Node& prompt = *Panel().FindChild("Prompt");
    EXPECT_EQ(Text(Panel(), "Prompt"), "Что зачеркнуть?");
    EXPECT_EQ(prompt.GetComponent<Themed>()->role, ThemeRole::Accent);
    EXPECT_EQ(prompt.AnchoredPosition(), (Vector2{0.0f, -64.0f}));
    EXPECT_EQ(prompt.SizeDelta(), (Vector2{0.0f, 56.0f}));
    const Node& hint = *Panel().FindChild("Hint");
    EXPECT_EQ(Text(Panel(), "Hint"), "тапни нужный вариант");
    EXPECT_EQ(hint.GetComponent<Themed>()->role, ThemeRole::Mut);
    EXPECT_EQ(hint.AnchoredPosition(), (Vector2{0.0f, -122.0f}));
    EXPECT_FALSE(hint.GetComponent<Platform::Label>()->Bold());

    const auto* column = Plates().GetComponent<Platform::VerticalLayoutGroup>();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->Spacing(), 20.0f);
    EXPECT_EQ(Plates().SizeDelta(), (Vector2{430.0f, 0.0f}));
    EXPECT_EQ(Plates().AnchoredPosition(), (Vector2{0.0f, -52.0f}));
}

TEST_F(ChoiceOverlayTest, ShowComesToTheFrontOverAMutedDimWithOnePlatePerOption) {
    SelectTheme("Royale");
    ShowRow();
    EXPECT_TRUE(Panel().IsActiveSelf());
    EXPECT_EQ(Panel().SiblingIndex(), game->ChildCount() - 1);
    const Color bg = CurrentTheme().Bg;
    EXPECT_EQ(ImageOf(Panel()).GetColor(), (Color{bg.r * 0.58f, bg.g * 0.58f, bg.b * 0.58f, 0.82f}));
    ASSERT_EQ(Plates().ChildCount(), 2u);

    // Portrait, two options on a 1280-high panel: 430 x 250 plates with 206 tiles.
    const PlateSize size = overlay->CurrentPlateSize();
    EXPECT_EQ(size, (PlateSize{430.0f, 250.0f, 206.0f}));
    const auto* element = Plate(0).GetComponent<Platform::LayoutElement>();
    EXPECT_EQ(element->PreferredHeight(), 250.0f);
    EXPECT_EQ(element->MinWidth(), 430.0f);
    const Node& tile = *Plate(0).FindChild("Tile");
    EXPECT_EQ(tile.SizeDelta(), (Vector2{206.0f, 206.0f}));
    EXPECT_EQ(tile.AnchoredPosition(), (Vector2{22.0f, 0.0f}));
    // The score column starts after 22 of left inset, 206 of tile and 16 of gap: 244 in all.
    EXPECT_EQ(Plate(0).FindChild("ScoreCol")->OffsetMin(), (Vector2{206.0f + 22.0f + 16.0f, 0.0f}));

    // A short pop of the whole column.
    Frames(5);
    // Caught partway through the pop, so the exact scale is left open. Once it is over the scale
    // must be exactly 1, with no rounding left behind.
    EXPECT_GT(Plates().LocalScale().x, 1.0f);
    Seconds(0.2f);
    EXPECT_EQ(Plates().LocalScale().x, 1.0f);
}

TEST_F(ChoiceOverlayTest, PlatesLookLikeRaisedButtonsInTheThemesSurface) {
    SelectTheme("Obsidian");
    ShowRow();
    const Services::Theme& t = CurrentTheme();
    const auto& image = ImageOf(Plate(0));
    EXPECT_EQ(image.GetColor(), t.Surface);
    EXPECT_EQ(image.GetSprite(), sprites.Round);
    const auto* button = Plate(0).GetComponent<Platform::Button>();
    EXPECT_EQ(button->TargetGraphic(), &image);
    // What shows is the tint times the fill.
    const auto near = [](Color a, Color b) {
        // The tint has to be worked out backwards from the wanted colour: a surface channel of 0.2
        // and an accent of 0.8 want 0.2 + 0.6 × 0.08 = 0.248, which takes a tint of 1.24.
        // Multiplying back rounds, so channels are compared within 1e-4.
        return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
               std::abs(a.a - b.a) < 1e-4f;
    };
    EXPECT_TRUE(
        near(t.Surface * button->Colors().highlighted, Color::LerpUnclamped(t.Surface, t.Accent, 0.08f)));
    EXPECT_TRUE(near(t.Surface * button->Colors().pressed, Color::LerpUnclamped(t.Surface, t.Accent, 0.3f)));
    EXPECT_EQ(button->Colors().normal, Platform::ColorTints{}.normal);
    EXPECT_FLOAT_EQ(button->Colors().fadeDuration, 0.08f);
}

struct ScoreCase {
    int mult;
    std::string first;
    std::string firstSub;
    std::string second;
    std::string secondSub;
};

// Points are the option's score times the multiplier: the triple scores 1 and the run of four 4,
// so a multiplier of 2 gives +2 and +8. Both cases share one overlay, so texts of the first must
// not survive the second Show.
TEST_F(ChoiceOverlayTest, PlatesShowThePointsAndWhetherTheStrikeIsATripleOrARun) {
    const std::vector<ScoreCase> cases{{1, "+1", "тройка", "+4", "комбо"},
                                       {2, "+2", "тройка ×2", "+8", "комбо ×2"}};
    for (const ScoreCase& c : cases) {
        ShowRow(c.mult);
        EXPECT_EQ(Text(Plate(0), "ScoreCol/Score"), c.first);
        EXPECT_EQ(Text(Plate(0), "ScoreCol/Sub"), c.firstSub);
        EXPECT_EQ(Text(Plate(1), "ScoreCol/Score"), c.second);
        EXPECT_EQ(Text(Plate(1), "ScoreCol/Sub"), c.secondSub);
    }
    const auto* score = Plate(0).Find("ScoreCol/Score")->GetComponent<Platform::Label>();
    EXPECT_EQ(score->GetColor(), CurrentTheme().X);
    EXPECT_EQ(score->FontSize(), 46.0f);
    EXPECT_EQ(Plate(0).Find("ScoreCol/Sub")->GetComponent<Platform::Label>()->GetColor(), CurrentTheme().Mut);
}

TEST_F(ChoiceOverlayTest, NarrowLandscapePlatesUseTheSmallerType) {
    // The panel needs its new size before Show, which works the plate width out from it and the
    // number of options. What the four options hold does not matter here.
    driver.Resize(1280, 720);
    overlay->ApplyLayout(true);
    std::vector<Core::CaptureResolution> four(4, RowOptions()[0]);
    overlay->Show("", RowBoard(), Pos(2, 3), Core::Player::O, four, 1, nullptr);
    ASSERT_EQ(Plates().ChildCount(), 4u);
    EXPECT_EQ(overlay->CurrentPlateSize().w, 268.0f);
    const Node& score = *Plate(3).Find("ScoreCol/Score");
    EXPECT_EQ(score.GetComponent<Platform::Label>()->FontSize(), 36.0f);
    EXPECT_EQ(score.GetComponent<Platform::LayoutElement>()->PreferredHeight(), 44.0f);
    EXPECT_EQ(score.GetComponent<Platform::Label>()->GetColor(), CurrentTheme().O);
    // The smaller type, and smaller still where even that would run past the column.
    auto* sub = Plate(3).Find("ScoreCol/Sub")->GetComponent<Platform::Label>();
    EXPECT_LE(sub->FontSize(), 22.0f);
    // The column gets its width when a frame lays it out, so the comparison has to wait for one.
    driver.AdvanceFrames(1);
    EXPECT_LE(sub->PreferredWidth(), Plate(3).Find("ScoreCol")->Size().x + 0.5f);
}

// Looks at plate 1, the run, because its window holds each kind of piece: the pending one, crossed
// ones, a live one off the line and one struck earlier.
TEST_F(ChoiceOverlayTest, PreviewShowsTheCroppedBoardWithThePendingPieceAndTheLineStruck) {
    SelectTheme("Neon");
    strikeStyle = Services::StrikeStyle::NeonGlow;
    ShowRow();
    const Services::Theme& t = CurrentTheme();
    // The run (2, 2)..(2, 5): columns 1..6 and rows 1..3 grow to a 6 x 6 window, rows 0..5.
    const Node& mini = *Plate(1).Find("Tile/Mini");
    const float cell = 206.0f / 6.0f;
    EXPECT_NEAR(mini.SizeDelta().x, 206.0f, 1e-3f);
    EXPECT_EQ(ImageOf(mini).GetColor(), t.Bg);
    EXPECT_EQ(CountNamed(mini, "c"), 36);
    // Every piece in the window: the five on row 2 with the pending one, and two more.
    EXPECT_EQ(CountNamed(mini, "p"), 7);
    // NeonGlow: four bars, drawn last.
    EXPECT_EQ(CountNamed(mini, "Bar"), 4);
    // Later siblings are drawn on top, so the strike has to follow the squares and pieces to lie
    // over them.
    EXPECT_EQ(mini.Child(mini.ChildCount() - 1).Name(), "Bar");

    // Pieces share the name p, so they are told apart by place; null means no piece is drawn
    // there. The 0 and 1 are this window's first row and column. (2, 3) gives x = -103 + 2.5 ×
    // 34.33 = -17.17 and y = 103 - 2.5 × 34.33 = 17.17.
    const auto findPiece = [&](Pos p) -> const Node* {
        const Vector2 centre = ChoiceOverlay::MiniCenter(p.R, p.C, 0, 1, 206.0f, 206.0f, cell);
        for (std::size_t i = 0; i < mini.ChildCount(); ++i) {
            const Node& child = mini.Child(i);
            const Vector2 d = child.AnchoredPosition() - centre;
            if (child.Name() == "p" && d.Length() < 1e-3f) {
                return &child;
            }
        }
        return nullptr;
    };
    // The pending cell: still empty on the board, shown with the mover's piece at full colour.
    const Node* pending = findPiece(Pos(2, 3));
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(ImageOf(*pending).GetSprite(), sprites.X.at(t.Style));
    EXPECT_EQ(ImageOf(*pending).GetColor(), t.X);
    EXPECT_NEAR(pending->SizeDelta().x, 0.82f * cell, 1e-3f);
    EXPECT_TRUE(ImageOf(*pending).PreserveAspect());
    // Crossed O at (2, 5) stays bright; a live O off the line is muted towards the surface.
    EXPECT_EQ(ImageOf(*findPiece(Pos(2, 5))).GetColor(), t.O);
    EXPECT_EQ(ImageOf(*findPiece(Pos(3, 3))).GetColor(), Color::LerpUnclamped(t.O, t.Surface, 0.5f));
    // A struck piece keeps its own shape, faded.
    EXPECT_EQ(ImageOf(*findPiece(Pos(1, 3))).GetSprite(), sprites.O.at(t.Style));
    EXPECT_EQ(ImageOf(*findPiece(Pos(1, 3))).GetColor(), t.Dead(t.O));
    EXPECT_EQ(findPiece(Pos(0, 0)), nullptr);

    // Squares: the crossed ones lean towards the accent.
    const Node& first = mini.Child(0);
    EXPECT_EQ(first.Name(), "c");
    EXPECT_EQ(ImageOf(first).GetColor(), t.Surface2);
    EXPECT_NEAR(first.SizeDelta().x, cell - 2.0f, 1e-3f);
}

// The thickness is the larger of 0.26 of a cell and 7. For the triple, 41.2 × 0.26 = 10.71 wins;
// for eight cells in a 139.36 tile, 17.42 × 0.26 = 4.53 loses and 7 is used.
TEST_F(ChoiceOverlayTest, PreviewLineIsThickerOfAQuarterCellOrSevenUnits) {
    ShowRow();
    const Node& mini = *Plate(0).Find("Tile/Mini");
    // Dissolve: the last node is the solid bar. The triple's 5 x 5 window: cells of 41.2.
    const Node& bar = mini.Child(mini.ChildCount() - 1);
    EXPECT_EQ(bar.Name(), "Bar");
    EXPECT_NEAR(bar.SizeDelta().y, 206.0f / 5.0f * 0.26f, 1e-3f);
    EXPECT_NEAR(bar.SizeDelta().x, 2.0f * 206.0f / 5.0f, 1e-3f);
    EXPECT_EQ(ImageOf(bar).GetColor(), CurrentTheme().Strike);

    // Small landscape tiles of 4 plates: 139.4 / 8 x 0.26 is under 7.
    driver.Resize(1280, 720);
    // The overlay is visible, so this rebuilds the plates; mini and bar from above must not be
    // read after it.
    overlay->ApplyLayout(true);
    const auto full = Line(Axis::Horizontal, {Pos(3, 0), Pos(3, 1), Pos(3, 2), Pos(3, 3), Pos(3, 4),
                                              Pos(3, 5), Pos(3, 6), Pos(3, 7)});
    overlay->Show("", RowBoard(), Pos(3, 3), Core::Player::X, std::vector<Core::CaptureResolution>(4, full),
                  1, nullptr);
    const Node& wide = *Plate(0).Find("Tile/Mini");
    EXPECT_EQ(CountNamed(wide, "c"), 64);
    EXPECT_EQ(wide.Child(wide.ChildCount() - 1).SizeDelta().y, 7.0f);
}

// The callback records the effect volume at the moment it runs: a value above zero proves that the
// sound had started before the pick was reported, and -1 marks a wrong index.
TEST_F(ChoiceOverlayTest, TappingAPlatePlaysTheTapSoundThenReportsItsIndex) {
    // SDL reads this variable when it chooses an audio driver, so it has to be set before the
    // device is created. The dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto dir = std::filesystem::temp_directory_path() / ("zarvek-choice-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner block ends the life of the device and the store before their folder is
        // removed.
        Platform::AudioDeviceOptions options;
        options.deviceName = "no such device";
        Platform::AudioDevice device(options);
        Platform::PreferenceStore store(dir / "prefs.json");
        Node& audioNode = app.Canvas().CreateChild("Audio");
        auto& audio =
            audioNode.AddComponent<Services::AudioManager>(device, store, app.Clock(), [] { return false; });
        ASSERT_EQ(Services::AudioManager::I(), &audio);

        std::vector<float> heard;
        overlay->Show("", RowBoard(), Pos(2, 3), Core::Player::X, RowOptions(), 1,
                      [&](int i) { heard.push_back(i == 1 ? audio.LastEffectVolume() : -1.0f); });
        Frames();
        EXPECT_EQ(audio.LastEffectVolume(), 0.0f);
        TapNode(Plate(1));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_GT(heard[0], 0.0f);
        // The manager was given the device and the store, so it has to be destroyed and released
        // while both still exist.
        audioNode.Destroy();
        app.Tree().ReleaseDestroyed();
    }
    std::filesystem::remove_all(dir);
}

// With the board built, there are cells beneath the layer that a tap could reach if it were let
// through. No AudioManager is created here, and both taps still have to report.
TEST_F(ChoiceOverlayTest, TapsReachOnlyThePlatesAndWorkWithoutAnAudioManager) {
    BuildBoard();
    ShowRow();
    Frames();
    TapNode(Plate(0));
    // A second tap gets through as well, so a pick does not close the overlay by itself.
    TapNode(Plate(1));
    EXPECT_EQ(picks, (std::vector<int>{0, 1}));
    // The dim layer covers the board: a tap there reaches no cell.
    EXPECT_THROW(driver.Tap("Cell_7_0"), Platform::TestDriverError);
    EXPECT_TRUE(taps.empty());
}

TEST_F(ChoiceOverlayTest, ASecondShowReplacesThePlatesAndAnOrientationChangeRebuildsThem) {
    ShowRow();
    // A Handle notices when its node is destroyed, where a plain reference would dangle. No frame
    // runs before the check, so the old plates have to go during Show itself.
    const Platform::Handle<Node> old(&Plate(0));
    const auto three = RowOptions();
    overlay->Show("", RowBoard(), Pos(2, 3), Core::Player::X, std::vector{three[0], three[1], three[0]}, 2,
                  nullptr);
    EXPECT_TRUE(old.IsGone());
    ASSERT_EQ(Plates().ChildCount(), 3u);

    driver.Resize(1280, 720);
    overlay->ApplyLayout(true);
    // One group only, now a row, and plates sized for the wide panel.
    std::vector<Platform::LinearLayoutGroup*> groups;
    // Asking for the common base type finds column and row groups alike, so a leftover column
    // would show up as a second entry.
    Plates().GetComponents(groups);
    ASSERT_EQ(groups.size(), 1u);
    const auto* row = dynamic_cast<Platform::HorizontalLayoutGroup*>(groups[0]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Spacing(), 24.0f);
    EXPECT_TRUE(row->ChildForceExpandHeight());
    const auto* fitter = Plates().GetComponent<Platform::ContentSizeFitter>();
    EXPECT_EQ(fitter->HorizontalFit(), Platform::ContentSizeFitter::FitMode::PreferredSize);
    EXPECT_EQ(fitter->VerticalFit(), Platform::ContentSizeFitter::FitMode::Unconstrained);
    EXPECT_EQ(Plates().AnchoredPosition(), (Vector2{0.0f, -28.0f}));
    ASSERT_EQ(Plates().ChildCount(), 3u);
    EXPECT_NEAR(overlay->CurrentPlateSize().w, 1072.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(overlay->CurrentPlateSize().tile, 1072.0f / 3.0f * 0.52f, 1e-3f);
    // The rebuild repeats the last Show with its options and multiplier: plate 2 is a triple, and
    // 1 × 2 gives +2.
    EXPECT_EQ(Text(Plate(2), "ScoreCol/Score"), "+2");

    // Laid out, the row is as wide as its plates and spacing.
    Frames();
    // Three plates of 357.33 and two gaps of 24 make 1120, the 1280 panel less 160.
    EXPECT_NEAR(Plates().Size().x, 3.0f * 1072.0f / 3.0f + 2.0f * 24.0f, 0.5f);
    EXPECT_NEAR(Plate(1).Size().y, 250.0f, 1e-3f);
}

// Without a Show there are no options to rebuild plates from, yet the container itself is turned
// at once: 250 high for a row, with its width at zero while it is empty.
TEST_F(ChoiceOverlayTest, HiddenOverlayOnlyRemembersTheOrientation) {
    overlay->ApplyLayout(true);
    EXPECT_TRUE(overlay->IsLandscape());
    EXPECT_EQ(Plates().ChildCount(), 0u);
    EXPECT_EQ(Plates().SizeDelta(), (Vector2{0.0f, 250.0f}));
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
