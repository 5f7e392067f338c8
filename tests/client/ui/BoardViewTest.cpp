/*
 * Exercises the board view on a headless scene: its node tree, theme colours, layout, cell
 * geometry, rendering, taps and shake. Tests build the board through the fixture, drive it by
 * changing the theme, canvas size, orientation or game state, and then read the resulting nodes
 * and components back by name. Changing the theme index alone only alters what the getter returns,
 * so a test must also call `ApplyTheme` or `RenderState` to see new colours. Anything that moves
 * over time needs frames from the test driver, and the shake is predicted from a second random
 * source with the same seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "BoardSceneFixture.h"
#include "client/ui/BoardView.h"
#include "core/GameState.h"
#include "platform/scene/Button.h"
#include "platform/scene/GridLayoutGroup.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Image.h"
#include "platform/scene/Outline.h"
#include "platform/scene/Shadow.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Core::Pos;
using Platform::Color;
using Platform::Node;
using Platform::Vector2;

constexpr float Tol = 0.01f;

::testing::AssertionResult Near(Color actual, Color expected, float tolerance = 1e-4f) {
    // The tolerance applies to each channel separately and includes its limit. A NaN channel fails
    // every comparison and so counts as a mismatch.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ") is not ("
           << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a << ")";
}

// A board whose cells are given row by row, '.' empty, 'x'/'o' live, 'X'/'O' struck.
Core::GameState StateOf(const std::vector<std::string>& rows) {
    // Starting from 64 zeros lets a test give fewer or shorter rows; whatever it leaves out is
    // empty.
    std::vector<int> flat(64, 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            // Row 3, column 5 lands at 3 x 8 + 5 = 29. A row of more than eight characters would
            // spill into the next one, so rows must stay within eight.
            flat[r * 8 + c] = ch == 'x' ? 1 : ch == 'o' ? 2 : ch == 'X' ? -1 : ch == 'O' ? -2 : 0;
        }
    }
    return Core::GameState::FromSnapshot(flat, Core::Player::X, 0, 0);
}

class BoardViewTest : public BoardSceneFixture {
protected:
    // The result of the lookup is dereferenced directly, so the board must be built and the cell
    // must lie on it.
    Node& Cell(int r, int c) const {
        return *board->Frame()->Find("Board/Cell_" + std::to_string(r) + "_" + std::to_string(c));
    }
    Platform::Image& Mark(int r, int c) const { return ImageOf(*Cell(r, c).FindChild("Mark")); }
    Platform::Image& Halo(int r, int c) const { return ImageOf(*Cell(r, c).FindChild("Halo")); }
};

// Section: the node tree.

TEST_F(BoardViewTest, BuildsFrameWithBoardOfSixtyFourNamedCellsRowByRowAndOverlayOnTop) {
    BuildBoard();
    Node& frame = *game->FindChild("Frame");
    EXPECT_EQ(ChildNames(frame), (std::vector<std::string>{"Board", "Overlay"}));

    const Node& grid = *frame.FindChild("Board");
    ASSERT_EQ(grid.ChildCount(), 64u);
    EXPECT_EQ(grid.Child(0).Name(), "Cell_0_0");
    EXPECT_EQ(grid.Child(8 * 3 + 5).Name(), "Cell_3_5");
    EXPECT_EQ(grid.Child(63).Name(), "Cell_7_7");
    EXPECT_EQ(ChildNames(grid.Child(0)), (std::vector<std::string>{"Halo", "Mark"}));
    EXPECT_EQ(grid.GetComponent<Platform::GridLayoutGroup>()->ColumnCount(), 8);

    // The halo reaches into the neighbours, so it must not take their taps.
    EXPECT_FALSE(Halo(0, 0).RaycastTarget());
    EXPECT_FALSE(Halo(0, 0).IsEnabled());
    EXPECT_FALSE(Mark(0, 0).IsEnabled());
    EXPECT_TRUE(Mark(0, 0).PreserveAspect());
    EXPECT_EQ(Cell(0, 0).GetComponent<Platform::Button>()->GetTransition(),
              Platform::Selectable::Transition::None);

    const auto* fader = frame.FindChild("Overlay")->GetComponent<Platform::GroupFader>();
    ASSERT_NE(fader, nullptr);
    // The overlay lies on top of the cells, so its group has to let input through or the cells
    // would get no taps.
    EXPECT_FALSE(fader->BlocksInput());
    EXPECT_FALSE(fader->Interactable());
}

TEST_F(BoardViewTest, TilesAlternateFromCellAAtTheTopLeftAndFramePaintsFromTheTheme) {
    SelectTheme("Neon");
    BuildBoard();
    const Services::Theme& t = CurrentTheme();
    // The colour goes by the parity of row plus column: (0, 0) and (7, 7) are even and take
    // `CellA`, (0, 1) and (1, 0) are odd and take `CellB`.
    EXPECT_EQ(ImageOf(Cell(0, 0)).GetColor(), t.CellA);
    EXPECT_EQ(ImageOf(Cell(0, 1)).GetColor(), t.CellB);
    EXPECT_EQ(ImageOf(Cell(1, 0)).GetColor(), t.CellB);
    EXPECT_EQ(ImageOf(Cell(7, 7)).GetColor(), t.CellA);

    Node& frame = *board->Frame();
    EXPECT_TRUE(Near(ImageOf(frame).GetColor(), Color::LerpUnclamped(t.Surface, t.CellA, 0.55f)));
    const Color rim = frame.GetComponent<Platform::Outline>()->EffectColor();
    EXPECT_TRUE(Near(rim, Color::LerpUnclamped(t.O, t.Accent, 0.25f).WithAlpha(0.55f)));
    EXPECT_EQ(frame.GetComponent<Platform::Outline>()->EffectDistance(), (Vector2{2.0f, -2.0f}));
}

TEST_F(BoardViewTest, ApplyThemeRepaintsTilesFrameRimAndShadowForTheNewTheme) {
    SelectTheme("Neon");
    BuildBoard();
    // The board is already painted for Neon here, so the Terracotta colours below can only come
    // from the `ApplyTheme` call.
    SelectTheme("Terracotta");
    board->ApplyTheme();
    const Services::Theme& t = CurrentTheme();
    Node& frame = *board->Frame();
    EXPECT_EQ(ImageOf(Cell(2, 3)).GetColor(), t.CellB);
    EXPECT_TRUE(Near(ImageOf(frame).GetColor(), Color::LerpUnclamped(t.Surface, t.CellA, 0.55f)));
    // A light theme: a fainter rim, and the light end of the frame's shadow.
    EXPECT_FLOAT_EQ(frame.GetComponent<Platform::Outline>()->EffectColor().a, 0.4f);
    std::vector<Platform::Shadow*> effects;
    frame.GetComponents(effects);
    const Platform::Shadow* shadow = effects.front();
    EXPECT_NEAR(shadow->EffectColor().a, 0.24f, 1e-5f);
    EXPECT_NEAR(shadow->EffectDistance().y, -4.0f, 1e-5f);
}

// Section: layout.

struct LayoutCase {
    const char* name;
    Vector2 canvas;
    bool landscape;
    // Expected side of the cell area alone; the frame around it is 26 units larger.
    float side;
    // Expected resting height of the frame, with negative values below the middle. In portrait it
    // is half the difference of the two reserves, as the larger one, 288, is at the top.
    float frameY;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing parameter by
// its name instead of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class BoardLayoutTest : public BoardViewTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(BoardLayoutTest, SizesTheBoardFromTheFreeBandAndCentresTheFrameInIt) {
    const LayoutCase& lc = GetParam();
    BoardView& view = BuildBoard(&SizedCanvas(lc.canvas));
    view.SetLandscape(lc.landscape);

    // Eight cells and seven gaps of 2/39 of a cell make 8 + 14/39 = 8.358974 cells. A side of 688
    // therefore gives cells of 82.31 and gaps of 4.22.
    const float cell = lc.side / 8.358974f;
    EXPECT_NEAR(view.Cell(), cell, Tol);
    EXPECT_NEAR(view.Gap(), cell * 2.0f / 39.0f, Tol);
    EXPECT_NEAR(view.Content(), lc.side, 0.02f);
    EXPECT_NEAR(view.FrameBase().y, lc.frameY, Tol);
    EXPECT_EQ(view.FrameBase().x, 0.0f);

    Node& frame = *view.Frame();
    EXPECT_NEAR(frame.SizeDelta().x, lc.side + 26.0f, 0.02f);
    EXPECT_NEAR(frame.SizeDelta().y, lc.side + 26.0f, 0.02f);
    EXPECT_EQ(frame.AnchoredPosition(), view.FrameBase());
    EXPECT_NEAR(frame.FindChild("Board")->SizeDelta().x, lc.side, 0.02f);
    EXPECT_NEAR(frame.FindChild("Overlay")->SizeDelta().y, lc.side, 0.02f);

    const auto* grid = frame.FindChild("Board")->GetComponent<Platform::GridLayoutGroup>();
    EXPECT_NEAR(grid->CellSize().x, cell, Tol);
    EXPECT_NEAR(grid->Spacing().y, view.Gap(), Tol);

    // Every cell follows: tile corners in proportion, halo and mark inset scaled.
    EXPECT_NEAR(ImageOf(Cell(4, 6)).PixelsPerUnitMultiplier(), 78.0f / cell * 1.3f, 1e-3f);
    EXPECT_NEAR(Halo(4, 6).GetNode().SizeDelta().x, 1.35f * cell, Tol);
    // The mark is inset by a tenth of the cell on each side, so the minimum offset is positive and
    // the maximum negative.
    EXPECT_NEAR(Mark(4, 6).GetNode().OffsetMin().x, 0.1f * cell, Tol);
    EXPECT_NEAR(Mark(4, 6).GetNode().OffsetMax().y, -0.1f * cell, Tol);
}

INSTANTIATE_TEST_SUITE_P(Canvases, BoardLayoutTest,
                         ::testing::Values(
                             // 720 - 2 x 16 = 688 wide, 1280 - 288 - 165 = 827 high; (165 - 288) / 2 = -61.5.
                             LayoutCase{"ReferencePortrait", {720.0f, 1280.0f}, false, 688.0f, -61.5f},
                             // 1600 - 2 x 290 = 1020 wide, 900 - 88 = 812 high: centred, the height decides.
                             LayoutCase{"WideLandscape", {1600.0f, 900.0f}, true, 812.0f, 0.0f},
                             // 100 - 32 = 68 wide: still a 120-unit board.
                             LayoutCase{
                                 "NarrowPortraitKeepsMinimum", {100.0f, 1280.0f}, false, 120.0f, -61.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardViewTest, ReferenceCanvasGivesAboutEightyTwoUnitCellsAndA714Frame) {
    BoardView& view = BuildBoard();
    EXPECT_NEAR(view.Cell(), 82.31f, 0.01f);
    EXPECT_NEAR(view.Gap(), 4.22f, 0.01f);
    EXPECT_NEAR(board->Frame()->SizeDelta().x, 714.0f, 0.02f);
    EXPECT_FLOAT_EQ(board->Frame()->AnchoredPosition().y, -61.5f);
}

TEST_F(BoardViewTest, CanvasWithoutRoomKeepsThePreviousGeometry) {
    // The test keeps its own canvas so that it can shrink it after the first layout has succeeded.
    Node& canvas = SizedCanvas({720.0f, 1280.0f});
    BoardView& view = BuildBoard(&canvas);
    const float cell = view.Cell();
    const Vector2 base = view.FrameBase();

    // 440 - 288 - 165 leaves no height; a canvas as wide as its side reserves no width.
    for (const Vector2 size : {Vector2{360.0f, 440.0f}, Vector2{32.0f, 1280.0f}}) {
        canvas.SetSizeDelta(size);
        // The first size leaves 440 - 453 = -13 units of height, the second 32 - 2 x 16 = 0 of
        // width. Neither counts as room, unlike the 68 units of the narrow portrait case, which
        // are raised to the minimum of 120.
        view.Layout();
        EXPECT_EQ(view.Cell(), cell);
        EXPECT_EQ(view.FrameBase(), base);
        EXPECT_NEAR(view.Frame()->SizeDelta().x, 714.0f, 0.02f);
    }
}

TEST_F(BoardViewTest, OrientationAndReserveChangesLayOutAgainAndDropOverlayEffects) {
    BoardView& view = BuildBoard(&SizedCanvas({1600.0f, 900.0f}));
    // The child plays the part of an effect placed for the old cell positions, which a new layout
    // would leave in the wrong spot.
    view.Overlay()->CreateChild("StaleEffect");
    view.SetLandscape(true);
    EXPECT_EQ(view.Overlay()->ChildCount(), 0u);
    EXPECT_NEAR(view.Content(), 812.0f, 0.02f);

    // The same orientation again changes nothing, not even the overlay.
    view.Overlay()->CreateChild("KeptEffect");
    view.SetLandscape(true);
    EXPECT_EQ(view.Overlay()->ChildCount(), 1u);

    // The frame's border (26) fits between the reserves too.
    view.SetLandscapeReserve(400.0f);
    EXPECT_NEAR(view.Content(), 800.0f - 26.0f, 0.02f);
    EXPECT_EQ(view.Overlay()->ChildCount(), 0u);
}

// Section: geometry helpers.

TEST_F(BoardViewTest, CellCentresMatchWhereTheGridPutsTheCells) {
    BoardView& view = BuildBoard();
    // The grid group positions the cells when a frame runs its layout, so the corners read below
    // need one frame first.
    Frames();
    const Node& grid = *view.Frame()->FindChild("Board");
    for (const Pos p : {Pos(0, 0), Pos(3, 5), Pos(7, 0), Pos(7, 7)}) {
        const Node& cell = Cell(p.R, p.C);
        const Platform::Rect rect = cell.GetRect();
        // The cell's centre relative to the board's centre, from its laid-out corners.
        const auto corners = cell.GetWorldCorners();
        const auto boardCorners = grid.GetWorldCorners();
        // Corners 0 and 2 are diagonally opposite, so their mean is the centre. Taking the
        // difference of two such centres cancels the frame's own offset on the canvas.
        const Vector2 centre = (corners[0] + corners[2]) / 2.0f;
        const Vector2 boardCentre = (boardCorners[0] + boardCorners[2]) / 2.0f;
        const Vector2 expected = view.CellCenter(p);
        EXPECT_NEAR(centre.x - boardCentre.x, expected.x, 0.05f) << p;
        EXPECT_NEAR(centre.y - boardCentre.y, expected.y, 0.05f) << p;
        EXPECT_NEAR(rect.width, view.Cell(), 0.01f);
    }
    // The y axis points up while rows count downwards, so cell (0, 0) has a negative x and a
    // positive y.
    EXPECT_LT(view.CellCenter(Pos(0, 0)).x, 0.0f);
    EXPECT_GT(view.CellCenter(Pos(0, 0)).y, 0.0f);
}

TEST_F(BoardViewTest, MarkGivesTheCellsMarkNodeAndNothingOffTheBoard) {
    BoardView& view = BuildBoard();
    EXPECT_EQ(view.Mark(3, 5), Cell(3, 5).FindChild("Mark"));
    // Row 8 and column -1 are each one step past the edge; both must give null and not a
    // neighbouring cell's mark.
    EXPECT_EQ(view.Mark(8, 0), nullptr);
    EXPECT_EQ(view.Mark(0, -1), nullptr);
}

// Section: rendering.

TEST_F(BoardViewTest, RenderStatePaintsLivePiecesStruckPiecesFadedAndLeavesEmptyCellsBlank) {
    SelectTheme("Neon");
    BoardView& view = BuildBoard();
    // An enlarged mark is what an interrupted animation could leave behind; rendering has to bring
    // the scale back to one.
    view.Mark(0, 1)->SetLocalScale({1.2f, 1.2f, 1.0f});
    view.RenderState(StateOf({"xoXO"}));
    const Services::Theme& t = CurrentTheme();

    EXPECT_EQ(Mark(0, 0).GetSprite(), sprites.X.at(t.Style));
    EXPECT_EQ(Mark(0, 0).GetColor(), t.X);
    EXPECT_EQ(Mark(0, 1).GetSprite(), sprites.O.at(t.Style));
    EXPECT_EQ(Mark(0, 1).GetColor(), t.O);
    EXPECT_EQ(Mark(0, 1).GetNode().LocalScale(), Platform::Vector3::One());
    EXPECT_EQ(Mark(0, 2).GetSprite(), sprites.X.at(t.Style));
    EXPECT_EQ(Mark(0, 3).GetSprite(), sprites.O.at(t.Style));
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(Mark(0, c).IsEnabled()) << c;
    }
    EXPECT_FALSE(Mark(0, 4).IsEnabled());

    // (255, 43, 214) moved 60 % towards the surface (13, 19, 32).
    const Color struckX = Mark(0, 2).GetColor();
    // Red is 255 + (13 - 255) x 0.6 = 109.8, green 43 + (19 - 43) x 0.6 = 28.6 and blue 214 + (32
    // - 214) x 0.6 = 104.8. The literals are rounded to whole steps, hence the tolerance of half a
    // step.
    EXPECT_NEAR(struckX.r * 255.0f, 110.0f, 0.5f);
    EXPECT_NEAR(struckX.g * 255.0f, 29.0f, 0.5f);
    EXPECT_NEAR(struckX.b * 255.0f, 105.0f, 0.5f);
    EXPECT_EQ(Mark(0, 3).GetColor(), t.Dead(t.O));
}

TEST_F(BoardViewTest, HalosGlowUnderLivePiecesOnDarkThemesOnly) {
    for (const char* name : {"Neon", "Cyber Lime", "Royale", "Obsidian", "Terracotta"}) {
        SCOPED_TRACE(name);
        SelectTheme(name);
        // The board is built once, for the first theme. Later rounds call only `RenderState`, so
        // the halos must follow the theme current at that moment without `ApplyTheme`.
        if (!board) {
            BuildBoard();
        }
        board->RenderState(StateOf({"xoXO."}));
        const Services::Theme& t = CurrentTheme();
        const bool dark = t.IsDark();
        EXPECT_EQ(Halo(0, 0).IsEnabled(), dark);
        EXPECT_EQ(Halo(0, 1).IsEnabled(), dark);
        EXPECT_FALSE(Halo(0, 2).IsEnabled());
        EXPECT_FALSE(Halo(0, 3).IsEnabled());
        EXPECT_FALSE(Halo(0, 4).IsEnabled());
        if (dark) {
            EXPECT_EQ(Halo(0, 0).GetColor(), t.X.WithAlpha(0.4f));
            EXPECT_EQ(Halo(0, 1).GetColor(), t.O.WithAlpha(0.4f));
        }
    }
    // This makes sure the loop included a light theme, without which the halo-free branch would go
    // untested.
    EXPECT_FALSE(Services::Themes::All()[4].IsDark());
}

TEST_F(BoardViewTest, ANewStateClearsMarksOfTheOldOne) {
    BoardView& view = BuildBoard();
    // The old state covers live and struck pieces of both sides, so no kind of mark may survive
    // the empty state that follows.
    view.RenderState(StateOf({"xo", "OX"}));
    view.RenderState(Core::GameState(Core::Player::X));
    for (const Pos p : {Pos(0, 0), Pos(0, 1), Pos(1, 0), Pos(1, 1)}) {
        EXPECT_FALSE(Mark(p.R, p.C).IsEnabled()) << p;
        EXPECT_FALSE(Halo(p.R, p.C).IsEnabled()) << p;
    }
}

// Section: taps.

TEST_F(BoardViewTest, TappingACellReportsItsRowAndColumnEvenWhenOccupied) {
    BoardView& view = BuildBoard();
    // The empty strings skip rows 0 to 2, which puts a struck X on (3, 5) and leaves (0, 7) empty.
    // Both taps must be reported, in the order they were made.
    view.RenderState(StateOf({"", "", "", ".....X"}));
    driver.Tap("Cell_3_5");
    driver.Tap("Cell_0_7");
    EXPECT_EQ(taps, (std::vector<Pos>{Pos(3, 5), Pos(0, 7)}));
}

TEST_F(BoardViewTest, EffectsOnTheOverlayDoNotSwallowTapsOnTheCellsBelow) {
    BoardView& view = BuildBoard();
    const std::vector<Pos> row{Pos(3, 3), Pos(3, 4), Pos(3, 5)};
    fx.DrawStrike(row, 14.0f, nullptr, std::nullopt);
    Frames();
    // Without anything on the overlay, the tap below would reach the cell anyway and prove
    // nothing.
    EXPECT_GT(view.Overlay()->ChildCount(), 0u);
    driver.Tap("Cell_3_4");
    EXPECT_EQ(taps, (std::vector<Pos>{Pos(3, 4)}));
}

// Section: shake.

TEST_F(BoardViewTest, ShakeJittersWithinAFadingAmplitudeAndEndsExactlyAtRest) {
    BoardView& view = BuildBoard();
    const Vector2 base = view.FrameBase();
    view.Shake(&host, 16.0f, 0.4f);
    Node& frame = *view.Frame();
    // The first step runs at once, with this frame's delta.
    const float firstDelta = app.Clock().DeltaTime();
    // The replay source has the same seed as the one the board shakes with and has drawn nothing
    // yet, so its first point is the one the shake used.
    const Vector2 u = shakeReplay.InsideUnitCircle();
    // The amplitude falls linearly to zero over the duration: after 0.1 s of 0.4 s it is 16 x 0.75
    // = 12 units.
    const Vector2 expected = base + u * ((1.0f - firstDelta / 0.4f) * 16.0f);
    EXPECT_NEAR(frame.AnchoredPosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(frame.AnchoredPosition().y, expected.y, 1e-3f);

    for (int i = 0; i < 20; ++i) {
        Frames();
        const Vector2 off = frame.AnchoredPosition() - base;
        // Only the outer bound is checked here, because later random points are not replayed.
        EXPECT_LE(off.Length(), 16.0f + 1e-3f);
    }
    Seconds(0.4f);
    // The comparison is exact, so the shake has to finish by putting the frame on its resting
    // place, not merely near it. The running count shows that its routine has ended too.
    EXPECT_EQ(frame.AnchoredPosition(), base);
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(BoardViewTest, ShakeReturnsToTheNewRestWhenTheBoardIsLaidOutMidShake) {
    Node& canvas = SizedCanvas({1600.0f, 900.0f});
    BoardView& view = BuildBoard(&canvas);
    view.Shake(&host, 16.0f, 0.4f);
    Frames(3);
    // In portrait the frame rests at y = -61.5 and in landscape at 0. A shake that went back to
    // the position it started from would end 61.5 units too low.
    view.SetLandscape(true);
    Seconds(0.5f);
    EXPECT_EQ(view.Frame()->AnchoredPosition(), (Vector2{0.0f, 0.0f}));
}

TEST_F(BoardViewTest, ShakeWithoutHostOrFrameDoesNothingAndEndsQuietlyWhenFrameGoes) {
    // `Build` is never called on this view, so it has no frame to move and the shake must not
    // start a routine.
    BoardView unbuilt(app.Canvas(), theme, sprites.Round, sprites.Glow, sprites.X, sprites.O, nullptr, host,
                      shakeRandom);
    unbuilt.Shake(&host, 16.0f, 0.4f);
    EXPECT_EQ(host.RunningCount(), 0u);

    BoardView& view = BuildBoard();
    const Vector2 base = view.FrameBase();
    view.Shake(nullptr, 16.0f, 0.4f);
    EXPECT_EQ(view.Frame()->AnchoredPosition(), base);

    view.Shake(&host, 16.0f, 0.4f);
    // The frame goes while the shake's routine is still running, so its next step has to notice
    // that and end instead of moving a destroyed node.
    view.Frame()->Destroy();
    Frames(2);
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(BoardViewTest, ResetFramePutsAShakenFrameBackAtRest) {
    BoardView& view = BuildBoard();
    view.Shake(&host, 16.0f, 0.4f);
    Frames(2);
    view.ResetFrame();
    // No frame runs between the reset and this check, so the position must be restored by the call
    // itself and not by a later shake step.
    EXPECT_EQ(view.Frame()->AnchoredPosition(), view.FrameBase());
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
