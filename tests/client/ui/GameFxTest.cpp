/*
 * Checks the visual effects of GameFx on a board built by the fixture: strikes, floating numbers,
 * capture particles, the frame's shake and the screen flash. An effect puts nodes on the board's
 * overlay, on a chip or on the canvas, and the animated ones take a first step at once and then go
 * on as routines that host counts. Tests call an effect, inspect the fresh nodes, let time run
 * with Frames or Seconds, and expect the routines to end. ZeroDeltaFrame comes before the call
 * where that first step must not have used up any time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "BoardSceneFixture.h"
#include "client/ui/GameFx.h"
#include "core/Axis.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Outline.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Core::Axis;
using Core::Pos;
using Platform::Color;
using Platform::Node;
using Platform::Vector2;
using Services::CaptureFx;
using Services::StrikeStyle;

std::vector<Pos> Cells(std::initializer_list<Pos> cells) {
    return cells;
}

class GameFxTest : public BoardSceneFixture {
protected:
    // The base fixture leaves the board unbuilt, and Overlay() below dereferences it.
    GameFxTest() { BuildBoard(); }

    Node& Overlay() const { return *board->Overlay(); }
    static std::string LabelOf(const Node& node) { return node.GetComponent<Platform::Label>()->Text(); }

    static void ExpectNear(Vector2 actual, Vector2 expected, float tol = 1e-3f) {
        EXPECT_NEAR(actual.x, expected.x, tol);
        EXPECT_NEAR(actual.y, expected.y, tol);
    }
};

// Section: geometry.

TEST(GameFxGeometryTest, HundredUnitCellsWithTenUnitGapsSpan870AndPutTheCornersAt385) {
    // The board's formula at a size the layout never produces on its own.
    const float content = 8.0f * 100.0f + 7.0f * 10.0f;
    EXPECT_FLOAT_EQ(content, 870.0f);
    // One step is 100 + 10 = 110 and the grid's middle lies at 3.5, so x = (column - 3.5) × 110
    // and y = (3.5 - row) × 110. Column 5 gives x = 1.5 × 110 = 165.
    EXPECT_FLOAT_EQ(BoardView::CellCenterFor(Pos(0, 0), 100.0f, 10.0f).x, -385.0f);
    EXPECT_FLOAT_EQ(BoardView::CellCenterFor(Pos(0, 0), 100.0f, 10.0f).y, 385.0f);
    EXPECT_FLOAT_EQ(BoardView::CellCenterFor(Pos(7, 7), 100.0f, 10.0f).x, 385.0f);
    EXPECT_FLOAT_EQ(BoardView::CellCenterFor(Pos(7, 7), 100.0f, 10.0f).y, -385.0f);
    EXPECT_FLOAT_EQ(BoardView::CellCenterFor(Pos(2, 5), 100.0f, 10.0f).x, 165.0f);
    // The combo banner sits at 0.36 of the content size: 0.36 × 870 = 313.2.
    EXPECT_FLOAT_EQ(GameFx::ComboY(content), 313.2f);
}

TEST_F(GameFxTest, SeesTheBoardThroughItsGetterAndDoesNothingWithoutOne) {
    ExpectNear(fx.CellCenter(Pos(3, 5)), board->CellCenter(Pos(3, 5)));
    EXPECT_EQ(fx.Cell(), board->Cell());
    EXPECT_EQ(fx.Content(), board->Content());

    // From here the getter has no board to give, and each call must return without starting a
    // routine. Overlay() cannot be used any more, so the checks go through the return value and
    // the host.
    board.reset();
    EXPECT_EQ(fx.DrawStrike(Cells({Pos(0, 0), Pos(0, 1), Pos(0, 2)}), 14.0f, nullptr), nullptr);
    fx.FloatCombo(4);
    fx.PlayCapture(Cells({Pos(0, 0), Pos(0, 1), Pos(0, 2)}), Core::Board());
    fx.ClearTransient();
    EXPECT_EQ(host.RunningCount(), 0u);
}

// Section: strikes.

TEST_F(GameFxTest, DrawStrikeRunsThroughTheCellCentresInTheGivenOrThemeColour) {
    const std::vector<Pos> line = Cells({Pos(3, 1), Pos(3, 2), Pos(3, 3), Pos(3, 4)});
    GameFx::Bag bag;
    Node* bar = fx.DrawStrike(line, 14.0f, &bag, std::nullopt);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Parent(), &Overlay());
    EXPECT_EQ(bar->Name(), "Bar");
    EXPECT_EQ(ImageOf(*bar).GetColor(), CurrentTheme().Strike);
    ExpectNear(bar->AnchoredPosition(),
               (board->CellCenter(line.front()) + board->CellCenter(line.back())) / 2.0f);
    // The bar runs from centre to centre, so four cells make three steps of cell plus gap.
    EXPECT_NEAR(bar->SizeDelta().x, 3.0f * (board->Cell() + board->Gap()), 1e-3f);
    // The bag must list each node that the strike put on the overlay, not just the returned bar.
    EXPECT_EQ(bag.size(), Overlay().ChildCount());

    const Color red{1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(ImageOf(*fx.DrawStrike(line, 14.0f, &bag, red)).GetColor(), red);

    strikeStyle = StrikeStyle::Spray;
    // Spray returns null even with a board present, so callers have to accept null, as FlashLine
    // does. NeonGlow does return a bar, 0.42 × 14 = 5.88 thick.
    EXPECT_EQ(fx.DrawStrike(line, 14.0f, &bag, red), nullptr);
    strikeStyle = StrikeStyle::NeonGlow;
    EXPECT_EQ(fx.DrawStrike(line, 14.0f, &bag, red)->SizeDelta().y, 0.42f * 14.0f);
}

TEST_F(GameFxTest, FlashLineGrowsFromItsMiddleAndFadesFromWhiteIntoItsColour) {
    const Color base{0.2f, 0.4f, 1.0f, 1.0f};
    Node* line = fx.DrawStrike(Cells({Pos(1, 1), Pos(2, 2), Pos(3, 3)}), 14.0f, nullptr, base);
    ASSERT_NE(line, nullptr);
    // Has to be read before FlashLine, whose first step already shrinks the line.
    const Vector2 full = line->SizeDelta();

    ZeroDeltaFrame();
    fx.FlashLine(line, base);
    // A first step with no time passed: a 1-unit sliver, 1.65 times as thick, white.
    ExpectNear(line->SizeDelta(), {1.0f, 1.65f * full.y});
    EXPECT_EQ(ImageOf(*line).GetColor(), Color::White());

    Seconds(0.12f);
    EXPECT_GT(line->SizeDelta().x, 1.0f);
    EXPECT_LT(line->SizeDelta().x, full.x);
    const Color mid = ImageOf(*line).GetColor();
    EXPECT_LT(mid.r, 1.0f);
    EXPECT_GT(mid.r, base.r);

    Seconds(0.2f);
    // The full size is restored exactly, so no tolerance is needed. The colour ends at 0.9
    // opacity, not at the 1 that base carries.
    EXPECT_EQ(line->SizeDelta(), full);
    EXPECT_EQ(ImageOf(*line).GetColor(), base.WithAlpha(0.9f));
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(GameFxTest, FlashLineOfNothingDoesNothingAndEndsQuietlyWhenTheLineGoes) {
    strikeStyle = StrikeStyle::Spray;
    fx.FlashLine(fx.DrawStrike(Cells({Pos(0, 0), Pos(0, 1), Pos(0, 2)}), 14.0f, nullptr), Color::White());
    EXPECT_EQ(host.RunningCount(), 0u);

    strikeStyle = StrikeStyle::Dissolve;
    Node* line = fx.DrawStrike(Cells({Pos(0, 0), Pos(0, 1), Pos(0, 2)}), 14.0f, nullptr);
    fx.FlashLine(line, Color::White());
    // The line is destroyed while its routine is still running. The routine has to notice this at
    // a later step and stop without touching the node.
    board->ClearOverlay();
    Frames(2);
    EXPECT_EQ(host.RunningCount(), 0u);
}

// Section: punches and floats.

TEST_F(GameFxTest, PunchPeaksMidwayAndSettlesAtExactlyOne) {
    Node* mark = board->Mark(2, 2);
    fx.Punch(mark, 0.2f, 1.2f);
    // The frame on which the peak falls is not fixed here, so the largest scale seen is kept.
    // Stepping may miss the exact top, hence the slack of 0.01.
    float largest = 1.0f;
    for (int i = 0; i < 16; ++i) {
        Frames();
        largest = std::max(largest, mark->LocalScale().x);
        EXPECT_EQ(mark->LocalScale().z, 1.0f);
    }
    EXPECT_NEAR(largest, 1.2f, 0.01f);
    EXPECT_EQ(mark->LocalScale(), Platform::Vector3::One());
    EXPECT_EQ(host.RunningCount(), 0u);

    fx.Punch(nullptr, 0.2f, 1.2f);
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(GameFxTest, ChipDeltaOfNothingOrLessCreatesNothing) {
    Node& chip = game->CreateChild("ChipX");
    // A gain of zero or less and a missing chip are each ignored before a node or a routine comes
    // into being.
    for (const int delta : {0, -3}) {
        fx.FloatChipDelta(&chip, delta, Color::White());
    }
    fx.FloatChipDelta(nullptr, 4, Color::White());
    EXPECT_EQ(chip.ChildCount(), 0u);
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(GameFxTest, ChipDeltaRisesFromTheChipsUpperEdgeFadesAndGoes) {
    Node& chip = game->CreateChild("ChipX");
    chip.SetSizeDelta({280.0f, 96.0f});
    const Color col = CurrentTheme().X;
    ZeroDeltaFrame();
    fx.FloatChipDelta(&chip, 9, col);

    Node* delta = chip.FindChild("ScoreDelta");
    ASSERT_NE(delta, nullptr);
    EXPECT_EQ(delta->AnchorMin(), (Vector2{1.0f, 1.0f}));
    EXPECT_EQ(delta->Pivot(), (Vector2{1.0f, 1.0f}));
    // This chip has no score label to keep clear of: 18 from the right edge and the gap of
    // 10, its top 8 above the chip's.
    ExpectNear(delta->AnchoredPosition(), {-28.0f, 8.0f});
    EXPECT_EQ(delta->SizeDelta(), (Vector2{96.0f, 46.0f}));
    const Node& label = *delta->FindChild("Delta");
    EXPECT_EQ(LabelOf(label), "+9");
    EXPECT_EQ(label.GetComponent<Platform::Label>()->GetColor(), col);
    EXPECT_EQ(label.GetComponent<Platform::Label>()->FontSize(), 34.0f);
    EXPECT_EQ(label.GetComponent<Platform::Outline>()->EffectDistance(), (Vector2{2.0f, -2.0f}));

    // The plain pointer dangles once the float has ended. The handle tells when that happens, and
    // each ASSERT on it guards the reads through delta that follow.
    const Platform::Handle<Node> handle(delta);
    // Still fully visible while a third of its life is gone; it fades over the rest.
    Seconds(0.2f);
    ASSERT_TRUE(handle);
    // The number rises 30 units over a life of 0.68 s: after 0.2 s it stands at 8 + 30 × 0.2 /
    // 0.68 = 16.8. The three waits add up to 0.7 s, just past its end.
    EXPECT_NEAR(delta->AnchoredPosition().y, 8.0f + 30.0f * 0.2f / 0.68f, 1.0f);
    EXPECT_GT(delta->LocalScale().x, 1.05f);
    EXPECT_FLOAT_EQ(delta->GetComponent<Platform::GroupFader>()->Alpha(), 1.0f);
    Seconds(0.3f);
    ASSERT_TRUE(handle);
    EXPECT_LT(delta->GetComponent<Platform::GroupFader>()->Alpha(), 0.5f);
    Seconds(0.2f);
    EXPECT_TRUE(handle.IsGone());
    EXPECT_EQ(host.RunningCount(), 0u);
}

struct FloatCase {
    const char* name;
    std::vector<Pos> cells;
    // Which way from the line's middle the number sits.
    Vector2 side;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << c.name;
}

class FloatScoreSideTest : public GameFxTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(FloatScoreSideTest, SitsOnTheUpperSideOfTheLineAtSevenTenthsOfACell) {
    const FloatCase& fc = GetParam();
    ZeroDeltaFrame();
    // The axis is Horizontal for every line, so the side must come from the end cells. The
    // expected sides match the line's direction turned a quarter left, then flipped if that points
    // down: (1, 0) gives (0, 1), while down-left (-1, -1) gives (1, -1), flipped to (-1, 1). A
    // vertical line has no upper side, so its cell order decides: downward puts the number right,
    // upward puts it left.
    fx.FloatScore(Line(Axis::Horizontal, fc.cells), 1);
    const Node* node = Overlay().FindChild("Float");
    ASSERT_NE(node, nullptr);
    const Vector2 a = board->CellCenter(fc.cells.front());
    const Vector2 b = board->CellCenter(fc.cells.back());
    ExpectNear(node->AnchoredPosition(), (a + b) / 2.0f + fc.side * (0.72f * board->Cell()));
}

// The root of one half makes {Diag, Diag} a vector of length 1, so the diagonal cases sit as far
// out as the straight ones.
const float Diag = std::sqrt(0.5f);

// SingleCell has both ends in one place and so no direction; straight up is the fallback. The last
// argument makes each name the test's suffix, for which GoogleTest wants unique names of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, FloatScoreSideTest,
    ::testing::Values(FloatCase{"Horizontal", {Pos(4, 1), Pos(4, 2), Pos(4, 3)}, {0.0f, 1.0f}},
                      FloatCase{"DownRight", {Pos(1, 1), Pos(2, 2), Pos(3, 3)}, {Diag, Diag}},
                      FloatCase{"DownLeft", {Pos(1, 5), Pos(2, 4), Pos(3, 3)}, {-Diag, Diag}},
                      FloatCase{"TopToBottom", {Pos(2, 6), Pos(3, 6), Pos(4, 6)}, {1.0f, 0.0f}},
                      FloatCase{"BottomToTop", {Pos(4, 6), Pos(3, 6), Pos(2, 6)}, {-1.0f, 0.0f}},
                      FloatCase{"SingleCell", {Pos(5, 5), Pos(5, 5), Pos(5, 5)}, {0.0f, 1.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFxTest, FloatScoreShowsMultipliedPointsOverAGlowPopsRisesAndGoes) {
    const auto res = Line(Axis::Horizontal, {Pos(4, 1), Pos(4, 2), Pos(4, 3), Pos(4, 4)});
    ASSERT_EQ(res.Score(), 4);
    fx.FloatScore(res, 2);

    Node* node = Overlay().FindChild("Float");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->SizeDelta(), (Vector2{220.0f, 110.0f}));
    EXPECT_EQ(ChildNames(*node), (std::vector<std::string>{"Bloom", "Num"}));
    const Node& bloom = *node->FindChild("Bloom");
    EXPECT_EQ(ImageOf(bloom).GetSprite(), sprites.Glow);
    EXPECT_EQ(ImageOf(bloom).GetColor(), (Color{0.0f, 0.0f, 0.0f, 0.66f}));
    EXPECT_FALSE(ImageOf(bloom).RaycastTarget());
    EXPECT_EQ(bloom.OffsetMin(), (Vector2{-26.0f, -20.0f}));
    EXPECT_EQ(bloom.OffsetMax(), (Vector2{26.0f, 20.0f}));
    EXPECT_EQ(LabelOf(*node->FindChild("Num")), "+8");
    EXPECT_EQ(node->FindChild("Num")->GetComponent<Platform::Label>()->FontSize(), 70.0f);

    const Platform::Handle<Node> handle(node);
    const float startY = node->AnchoredPosition().y;
    Seconds(0.13f);
    EXPECT_GT(node->LocalScale().x, 1.2f);
    EXPECT_GT(node->AnchoredPosition().y, startY);
    Seconds(0.7f);
    EXPECT_TRUE(handle.IsGone());
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(GameFxTest, ComboBannerSitsOverTheUpperBoardWithTagAndTotal) {
    ZeroDeltaFrame();
    fx.FloatCombo(12);
    const Node* node = Overlay().FindChild("Combo");
    ASSERT_NE(node, nullptr);
    ExpectNear(node->AnchoredPosition(), {0.0f, 0.36f * board->Content()});
    EXPECT_EQ(node->SizeDelta(), (Vector2{440.0f, 210.0f}));
    EXPECT_EQ(ChildNames(*node), (std::vector<std::string>{"Bloom", "Tag", "Num"}));
    const Node& tag = *node->FindChild("Tag");
    EXPECT_EQ(LabelOf(tag), "КОМБО ×2");
    EXPECT_EQ(tag.GetComponent<Platform::Label>()->GetColor(), CurrentTheme().Accent);
    // The banner is split at 0.55 of its height, 115.5 of 210 units, with the tag above and the
    // number below.
    EXPECT_EQ(tag.AnchorMin(), (Vector2{0.0f, 0.55f}));
    const Node& num = *node->FindChild("Num");
    // FloatCombo prints the total it is given. Unlike FloatScore it takes no multiplier, so the ×2
    // in the tag does not change the number.
    EXPECT_EQ(LabelOf(num), "+12");
    EXPECT_EQ(num.GetComponent<Platform::Label>()->FontSize(), 104.0f);
    EXPECT_EQ(num.AnchorMax(), (Vector2{1.0f, 0.55f}));
    EXPECT_EQ(node->FindChild("Bloom")->OffsetMin(), (Vector2{-90.0f, -64.0f}));
}

// Section: capture effects.

struct ShakeCase {
    CaptureFx effect;
    int cells;
    float amp;
    float dur;
};

// FullJuice gives 13 for three cells and stops at its cap of 24 for eight; SparksWave goes from 10
// to its cap of 20. The duration stays the same whatever the count. The value 7, cast to the enum,
// gets FullJuice's shake.
TEST(GameFxShakeTest, ShakeGrowsWithTheLineAndIsCappedPerEffect) {
    const std::vector<ShakeCase> cases{
        {CaptureFx::Sparkle, 3, 4.0f, 0.18f},      {CaptureFx::Bubbles, 3, 5.0f, 0.2f},
        {CaptureFx::PixelDissolve, 3, 5.0f, 0.2f}, {CaptureFx::SparksWave, 3, 10.0f, 0.24f},
        {CaptureFx::FullJuice, 3, 13.0f, 0.3f},    {CaptureFx::FullJuice, 8, 24.0f, 0.3f},
        {CaptureFx::SparksWave, 8, 20.0f, 0.24f},  {static_cast<CaptureFx>(7), 3, 13.0f, 0.3f},
    };
    for (const ShakeCase& c : cases) {
        const GameFx::ShakeSpec shake = GameFx::CaptureShake(c.effect, c.cells);
        EXPECT_NEAR(shake.amp, c.amp, 1e-4f) << static_cast<int>(c.effect) << " x" << c.cells;
        EXPECT_FLOAT_EQ(shake.dur, c.dur) << static_cast<int>(c.effect) << " x" << c.cells;
    }
}

struct CaptureCase {
    const char* name;
    CaptureFx effect;
    // Particle nodes on the overlay right after a 3-cell capture, by name.
    std::vector<std::pair<std::string, int>> particles;
    // The screen flash is a child of the canvas and not of the overlay, so it is counted apart
    // from the particles.
    bool flash;
};

void PrintTo(const CaptureCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayCaptureTest : public GameFxTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(PlayCaptureTest, PlaysTheChosenParticlesAndShakesTheBoard) {
    const CaptureCase& cc = GetParam();
    captureFx = cc.effect;
    Core::Board cells;
    cells.Set(2, 2, -1);
    cells.Set(2, 3, -1);
    cells.Set(2, 4, -1);
    const std::vector<Pos> line = Cells({Pos(2, 2), Pos(2, 3), Pos(2, 4)});
    const Vector2 base = board->FrameBase();
    // Gives the current frame its time step before the call, so that the shake's first step inside
    // PlayCapture uses exactly Delta.
    app.Clock().Advance(Delta);
    fx.PlayCapture(line, cells);

    int total = 0;
    for (const auto& [name, count] : cc.particles) {
        EXPECT_EQ(CountNamed(Overlay(), name), count) << name;
        total += count;
    }
    EXPECT_EQ(static_cast<int>(Overlay().ChildCount()), total);
    EXPECT_EQ(CountNamed(app.Canvas(), "Flash"), cc.flash ? 1 : 0);

    // The shake's first step: this frame's share of the fade, in the replayed direction.
    const GameFx::ShakeSpec shake = GameFx::CaptureShake(cc.effect, 3);
    // Draws the direction that the shake's first step used, so it may be called just once before
    // the comparison. If Delta were 0.03, FullJuice would move the frame by (1 - 0.03 / 0.3) × 13
    // = 11.7 times u.
    const Vector2 u = shakeReplay.InsideUnitCircle();
    ExpectNear(board->Frame()->AnchoredPosition(), base + u * ((1.0f - Delta / shake.dur) * shake.amp));
    Seconds(1.2f);
    EXPECT_EQ(board->Frame()->AnchoredPosition(), base);
    EXPECT_EQ(Overlay().ChildCount(), 0u);
    EXPECT_EQ(CountNamed(app.Canvas(), "Flash"), 0);
}

// The particle counts go by cell: for three cells, 5 sparks, 3 sparkles, 1 bubble or 8 pixels
// each, plus a single shockwave for the line.
INSTANTIATE_TEST_SUITE_P(
    Effects, PlayCaptureTest,
    ::testing::Values(CaptureCase{"FullJuice", CaptureFx::FullJuice, {{"Shock", 1}, {"Spark", 15}}, true},
                      CaptureCase{"Sparkle", CaptureFx::Sparkle, {{"Sparkle", 9}}, false},
                      CaptureCase{"Bubbles", CaptureFx::Bubbles, {{"Bubble", 3}}, false},
                      CaptureCase{"SparksWave", CaptureFx::SparksWave, {{"Shock", 1}, {"Spark", 15}}, false},
                      CaptureCase{"PixelDissolve", CaptureFx::PixelDissolve, {{"Pix", 24}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFxTest, PixelDissolveTakesEachPiecesOwnColour) {
    Core::Board cells;
    cells.Set(5, 1, -2);
    cells.Set(5, 2, -1);
    ZeroDeltaFrame();
    fx.PixelDissolve(Cells({Pos(5, 1), Pos(5, 2)}), cells);
    // Eight pixels per cell in the line's order: children 0 to 7 belong to (5, 1), a struck O, and
    // 8 to 15 to (5, 2), a struck X.
    ASSERT_EQ(Overlay().ChildCount(), 16u);
    EXPECT_EQ(ImageOf(Overlay().Child(0)).GetColor(), CurrentTheme().O);
    EXPECT_EQ(ImageOf(Overlay().Child(8)).GetColor(), CurrentTheme().X);
}

TEST_F(GameFxTest, BurstCentresItsShockwaveBetweenTheLinesEnds) {
    const std::vector<Pos> line = Cells({Pos(0, 0), Pos(1, 1), Pos(2, 2), Pos(3, 3)});
    ZeroDeltaFrame();
    fx.Burst(line, Color::White());
    // The ring is created before the sparks. With no time passed, child 1 still sits on the centre
    // of the line's first cell.
    const Node& shock = Overlay().Child(0);
    EXPECT_EQ(shock.Name(), "Shock");
    ExpectNear(shock.AnchoredPosition(),
               (board->CellCenter(line.front()) + board->CellCenter(line.back())) / 2.0f);
    // Four cells: the ring starts at 0.7 of a 4-cell radius.
    EXPECT_NEAR(shock.SizeDelta().x, 0.7f * Services::CaptureFxService::ShockRadius(board->Cell(), 4), 0.5f);
    ExpectNear(Overlay().Child(1).AnchoredPosition(), board->CellCenter(line.front()));
}

// Section: screen flash and clearing.

TEST_F(GameFxTest, ScreenFlashCoversTheCanvasFaintlyAndFadesAway) {
    const Color col{1.0f, 0.5f, 0.0f, 1.0f};
    ZeroDeltaFrame();
    fx.Flash(col);
    Node* flash = app.Canvas().FindChild("Flash");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->AnchorMin(), (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(flash->AnchorMax(), (Vector2{1.0f, 1.0f}));
    EXPECT_EQ(flash->Size(), app.Canvas().Size());
    const auto& image = ImageOf(*flash);
    EXPECT_EQ(image.GetSprite(), nullptr);
    // The flash covers the entire canvas, so it must not catch taps meant for what lies below it.
    EXPECT_FALSE(image.RaycastTarget());
    EXPECT_EQ(image.GetColor(), col.WithAlpha(0.16f));

    const Platform::Handle<Node> handle(flash);
    Seconds(0.09f);
    ASSERT_TRUE(handle);
    // Half of 0.16 after 0.09 s fits an even fade over 0.18 s, and the further 0.12 s below runs
    // past its end.
    EXPECT_NEAR(image.GetColor().a, 0.08f, 0.01f);
    Seconds(0.12f);
    EXPECT_TRUE(handle.IsGone());
}

TEST_F(GameFxTest, ClearTransientWipesOverlayAndFlashesAndPutsTheFrameBack) {
    fx.DrawStrike(Cells({Pos(0, 0), Pos(0, 1), Pos(0, 2)}), 14.0f, nullptr);
    fx.FloatScore(Line(Axis::Horizontal, {Pos(0, 0), Pos(0, 1), Pos(0, 2)}), 1);
    fx.FloatCombo(4);
    captureFx = CaptureFx::FullJuice;
    fx.PlayCapture(Cells({Pos(0, 0), Pos(0, 1), Pos(0, 2)}), Core::Board());
    // A pair made by hand: a canvas child named Flash has to go, whoever created it, while a name
    // that merely contains the word has to stay.
    app.Canvas().CreateChild("Flash");
    app.Canvas().CreateChild("NotAFlash");
    Frames(2);
    // Without this, the check after clearing would pass even if the shake had never moved the
    // frame.
    ASSERT_NE(board->Frame()->AnchoredPosition(), board->FrameBase());

    fx.ClearTransient();
    EXPECT_EQ(Overlay().ChildCount(), 0u);
    EXPECT_EQ(CountNamed(app.Canvas(), "Flash"), 0);
    EXPECT_EQ(CountNamed(app.Canvas(), "NotAFlash"), 1);
    EXPECT_EQ(board->Frame()->AnchoredPosition(), board->FrameBase());

    // What was animating those nodes ends quietly at its next step; the shake, which
    // has no node of its own to lose, runs out and leaves the frame at rest.
    Frames(2);
    // FullJuice's shake lasts 0.3 s, so this wait outlasts it.
    Seconds(0.4f);
    EXPECT_EQ(host.RunningCount(), 0u);
    EXPECT_EQ(board->Frame()->AnchoredPosition(), board->FrameBase());
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
