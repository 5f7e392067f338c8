/*
 * Drives a built game screen the way a player and its controller would, and checks the resulting
 * node tree: texts, colours, active flags, rectangles and the callbacks that fire. The fixture
 * builds the screen once per test in portrait, on top of the canvas, kit and driver of
 * ScreenFixture. A test then pushes a state, theme, window size, result, note or question into the
 * screen, lets frames pass where layout or animation needs them, and reads nodes back by path.
 * Expected colours come from the current theme, so they follow a reskin.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/services/CaptureFx.h"
#include "client/services/StrikeStyle.h"
#include "client/ui/BoardView.h"
#include "client/ui/GameFx.h"
#include "client/ui/GameScreen.h"
#include "core/GameState.h"
#include "core/Pos.h"
#include "platform/app/TestDriverError.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Outline.h"
#include "tests/client/ui/ScreenFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Core::GameState;
using Core::Player;
using Core::Pos;
using Platform::Color;
using Platform::Node;

// A state from a row-major board with the given side to move and scores.
GameState StateOf(const std::array<int, 64>& cells, Player current, int scoreX, int scoreO) {
    // The scores are taken as given and not counted from the cells, which lets a test show 7 : 13
    // over a board holding a single piece.
    return GameState::FromSnapshot(cells, current, scoreX, scoreO);
}

// Leaves no cell at 0, the value that fills the unfinished boards in these tests, so a state made
// from it counts as a finished game. The pattern starts -1, 2, 1, -1, 1, 2: index 3 divides by 3
// and gives -1, index 4 is even and gives 1, index 5 is odd and gives 2.
std::array<int, 64> FullBoard() {
    std::array<int, 64> cells{};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i] = i % 3 == 0 ? -1 : (i % 2 == 0 ? 1 : 2);
    }
    return cells;
}

// A built game screen with its board view, choice overlay and the game effects it punches
// the result card with; its actions write what they were asked into `calls`.
class GameScreenTest : public ScreenFixture {
protected:
    // The screen and its effects need each other, so each gets a lambda that looks the other up
    // when called. `game` is created while `gameFx` is still null, and the board is asked for
    // through `game` instead of being passed in. Building comes last, once both objects exist.
    GameScreenTest() {
        GameScreen::Actions act;
        act.Cell = [this](int r, int c) {
            calls.push_back("Cell " + std::to_string(r) + " " + std::to_string(c));
        };
        // Resizes are counted apart from `calls`, so layout passes cannot disturb tests that
        // compare the whole list of calls.
        act.Resize = [this] { ++resizes; };
        act.Restart = [this] { calls.push_back("Restart"); };
        act.ShowMenu = [this] { calls.push_back("ShowMenu"); };
        const auto strikeStyle = [] { return Services::StrikeStyle::Dissolve; };
        game = std::make_unique<GameScreen>(
            kit, ThemeFn(), sprites, strike, strikeStyle, [this] { return gameFx.get(); }, std::move(act),
            Env());
        gameFx = std::make_unique<GameFx>(
            host, kit, [this] { return game->Board(); }, fx, strike, ThemeFn(), strikeStyle,
            [] { return Services::CaptureFx::FullJuice; }, sprites.Glow);
        game->Build(app.Canvas());
        game->ApplyLayout(false);
        // Frames have to pass before the tests read sizes, since the tree was created and laid out
        // just now.
        driver.AdvanceFrames(2);
    }

    // A 16:9 window: 1280 x 720 canvas units, room for a column on each side of the board.
    void Landscape(int width = 1280, int height = 720) {
        // In these tests the screen's own resize report just bumps a counter, so switching to the
        // landscape arrangement has to be requested explicitly after the window changes.
        Resize(width, height);
        game->ApplyLayout(true);
        driver.AdvanceFrames(1);
    }

    void ReskinGame(int index) {
        // Hands the screen's repaint to the fixture's theme switch, so the nodes are recoloured by
        // the time a test compares them with CurrentTheme().
        Reskin(index, [this] { game->ApplyTheme(); });
    }

    const Platform::Image& ImageAt(std::string_view path) const {
        // The node at `path` must carry an Image, because the component is dereferenced directly.
        return *Get(path).GetComponent<Platform::Image>();
    }
    // Returns the outline component whether or not it is enabled; a chip without a highlight keeps
    // its outline switched off, so callers ask IsEnabled().
    const Platform::Outline& ActiveOutline(std::string_view chip) const {
        return *Get(chip).GetComponent<Platform::Outline>();
    }

    std::vector<std::string> calls;
    int resizes = 0;
    std::unique_ptr<GameScreen> game;
    // Declared after `game` and therefore destroyed before it, so the screen that the effects
    // reach the board through outlives them.
    std::unique_ptr<GameFx> gameFx;
};

TEST_F(GameScreenTest, BuildsTheHudAroundTheBoardInSiblingOrder) {
    const Node& panel = Get("Game");
    const char* order[] = {"Top", "Frame", "Result", "Choice", "Bottom", "Confirm"};
    // A fatal check, as the loop below indexes one child per expected name and must not run past
    // the end.
    ASSERT_EQ(panel.ChildCount(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(panel.Child(i).Name(), order[i]);
    }
    // A node of the built tree and the text its label starts with.
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        {"Game/Top/ChipX/Name", "Крестики"},
        {"Game/Top/ChipX/Score", "0"},
        {"Game/Top/ChipO/Name", "Нолики"},
        {"Game/Top/ChipO/Score", "0"},
        {"Game/Top/TurnPill/TurnRow/Turn", ""},
        {"Game/Result/Card/Col/RTitle", ""},
        {"Game/Result/Card/Col/RScore", ""},
        {"Game/Bottom/Btn_Заново/Label", "Заново"},
        {"Game/Bottom/Btn_Меню/Label", "Меню"},
        {"Game/Result/Card/Col/RBtns/Btn_Ещё раз/Label", "Ещё раз"},
        {"Game/Result/Card/Col/RBtns/Btn_Меню/Label", "Меню"},
        {"Game/Confirm/Card/CBtns/Btn_Выйти/Label", "Выйти"},
        {"Game/Confirm/Card/CBtns/Btn_Остаться/Label", "Остаться"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.path), c.text) << c.path;
    }
    // Rails lead their bars and wait for landscape; the result waits for the end.
    EXPECT_EQ(Get("Game/Top").Child(0).Name(), "ColRail");
    EXPECT_EQ(Get("Game/Bottom").Child(0).Name(), "ColRail");
    EXPECT_FALSE(Get("Game/Top/ColRail").IsActiveSelf());
    EXPECT_FALSE(Get("Game/Bottom/ColRail").IsActiveSelf());
    EXPECT_FALSE(Get("Game/Result").IsActiveSelf());
    EXPECT_FALSE(ImageAt("Game/Result/Card/Col/RGlyph").IsEnabled());
    // The score line needs rich text because the scores handed to the result card colour their
    // numbers with <color> tags.
    EXPECT_TRUE(Get("Game/Result/Card/Col/RScore").GetComponent<Platform::Label>()->RichText());
    EXPECT_FALSE(ActiveOutline("Game/Top/ChipX").IsEnabled());

    // Addresses are compared, so the accessors must return the very nodes of the tree and not
    // look-alikes.
    EXPECT_EQ(game->PanelObject(), &panel);
    EXPECT_EQ(game->TopBar(), &Get("Game/Top"));
    EXPECT_EQ(game->BottomBar(), &Get("Game/Bottom"));
    EXPECT_EQ(game->ResultPanel(), &Get("Game/Result"));
    EXPECT_EQ(game->ChoicePanel(), &Get("Game/Choice"));
    EXPECT_EQ(game->ScoreChip(Player::X), &Get("Game/Top/ChipX"));
    EXPECT_EQ(game->ScoreChip(Player::O), &Get("Game/Top/ChipO"));
    // Stops the test here if there is no board, since the next line dereferences it.
    ASSERT_NE(game->Board(), nullptr);
    EXPECT_EQ(game->Board()->Frame(), &Get("Game/Frame"));
}

TEST_F(GameScreenTest, ButtonsAndCellsCallTheirActions) {
    driver.Tap("Cell_3_5");
    driver.Tap("Game/Bottom/Btn_Заново");
    driver.Tap("Game/Bottom/Btn_Меню");
    // The whole list is compared, so a missing call, an extra one or a wrong order fails. The
    // cell's row comes before its column: Cell_3_5 reports 3 5.
    EXPECT_EQ(calls, (std::vector<std::string>{"Cell 3 5", "Restart", "ShowMenu"}));

    calls.clear();
    // The result card repeats the bar's menu button under the same node name, so the taps below
    // spell out the full path to reach the card's own.
    game->ShowResultView("Ничья", "", std::nullopt);
    driver.AdvanceFrames(1);
    driver.Tap("Game/Result/Card/Col/RBtns/Btn_Ещё раз");
    driver.Tap("Game/Result/Card/Col/RBtns/Btn_Меню");
    EXPECT_EQ(calls, (std::vector<std::string>{"Restart", "ShowMenu"}));
}

TEST_F(GameScreenTest, PanelResizeLaysOutTheBoardThenReports) {
    // Counts from here on, because building and the first layout in the fixture may already have
    // reported a resize.
    const int before = resizes;
    const float cell = game->Board()->Cell();
    Resize(1080, 2400);
    // ApplyLayout is deliberately not called after this resize, unlike in Landscape(), so a new
    // cell size can come only from the screen reacting by itself.
    EXPECT_GT(resizes, before);
    // A narrower canvas: the board was laid out again before the report.
    EXPECT_NE(game->Board()->Cell(), cell);
}

// The last argument of UpdateHud is the AI's side, O throughout. It matters only when the game is
// against the AI: O to move then reads as thinking, while the same side in a two-player game is
// named like X.
TEST_F(GameScreenTest, HudNamesTheMoverAndHighlightsItsChip) {
    // A side to move, the kind of game and what the pill then reads.
    struct Case {
        Player current;
        bool vsAi;
        const char* turn;
    };
    const Case cases[] = {
        {Player::O, true, "ИИ думает…"},
        {Player::O, false, "Ход: Нолики"},
        {Player::X, true, "Ход: Крестики"},
        {Player::X, false, "Ход: Крестики"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        std::array<int, 64> cells{};
        cells[0] = 1;
        // Two different scores, so chips that swapped their numbers would be noticed.
        const GameState state = StateOf(cells, c.current, 7, 13);
        game->UpdateHud(&state, c.vsAi, Player::O);
        const Services::Theme t = CurrentTheme();
        EXPECT_TRUE(Get("Game/Top/TurnPill").IsActiveSelf());
        EXPECT_EQ(Text("Game/Top/TurnPill/TurnRow/Turn"), c.turn);
        EXPECT_TRUE(SameColor(ImageAt("Game/Top/TurnPill/TurnRow/Icon").GetColor(), t.PieceColor(c.current)));
        EXPECT_EQ(Text("Game/Top/ChipX/Score"), "7");
        EXPECT_EQ(Text("Game/Top/ChipO/Score"), "13");

        const bool xMoves = c.current == Player::X;
        // The mover's chip is its normal surface colour moved 16 % of the way to the piece colour.
        // A channel going from 0.2 to 1.0 would end at 0.2 + 0.16 * 0.8 = 0.328. The other chip
        // must be back at the plain surface colour, which the later cases check after the turn has
        // changed hands.
        EXPECT_TRUE(SameColor(ImageAt("Game/Top/ChipX").GetColor(),
                              xMoves ? Color::LerpUnclamped(t.Surface2, t.X, 0.16f) : t.Surface2));
        EXPECT_TRUE(SameColor(ImageAt("Game/Top/ChipO").GetColor(),
                              xMoves ? t.Surface2 : Color::LerpUnclamped(t.Surface2, t.O, 0.16f)));
        EXPECT_EQ(ActiveOutline("Game/Top/ChipX").IsEnabled(), xMoves);
        EXPECT_EQ(ActiveOutline("Game/Top/ChipO").IsEnabled(), !xMoves);
        EXPECT_TRUE(SameColor(ActiveOutline(xMoves ? "Game/Top/ChipX" : "Game/Top/ChipO").EffectColor(),
                              xMoves ? t.X : t.O));
    }
}

TEST_F(GameScreenTest, HudAtTheEndHidesThePillAndBothHighlights) {
    std::array<int, 64> cells{};
    const GameState playing = StateOf(cells, Player::O, 2, 3);
    game->UpdateHud(&playing, false, Player::O);
    // Kept by value while O is to move, so this is the tinted fill that the finished state must
    // leave alone.
    const Color lastFill = ImageAt("Game/Top/ChipO").GetColor();

    // X is the side to move in the finished state. Were it handled like an ordinary turn, O's chip
    // would lose its tint and X's outline would light up, and the checks below would catch both.
    const GameState over = StateOf(FullBoard(), Player::X, 20, 18);
    game->UpdateHud(&over, false, Player::O);
    EXPECT_FALSE(Get("Game/Top/TurnPill").IsActiveSelf());
    EXPECT_FALSE(ActiveOutline("Game/Top/ChipX").IsEnabled());
    EXPECT_FALSE(ActiveOutline("Game/Top/ChipO").IsEnabled());
    EXPECT_TRUE(SameColor(ImageAt("Game/Top/ChipO").GetColor(), lastFill));
    EXPECT_EQ(Text("Game/Top/ChipX/Score"), "20");

    // Without a state nothing changes.
    game->UpdateHud(nullptr, false, Player::O);
    EXPECT_EQ(Text("Game/Top/ChipX/Score"), "20");
    EXPECT_FALSE(Get("Game/Top/TurnPill").IsActiveSelf());
}

TEST_F(GameScreenTest, ResultCardShowsTheWinnersPieceOrNone) {
    // What the controller hands over at an end, and whose piece the card shows.
    struct Case {
        const char* title;
        const char* score;
        std::optional<Player> winner;
    };
    const Case cases[] = {
        {"Победили нолики!", "<color=#FF2BD6>12</color> <color=#7A8AA8>:</color> <color=#22E4FF>15</color>",
         Player::O},
        {"Ничья", "<color=#FF2BD6>9</color> <color=#7A8AA8>:</color> <color=#22E4FF>9</color>", std::nullopt},
        // The online end: a title only.
        {"Соперник вышел", "", std::nullopt},
        {"Победили крестики!", "<color=#FF2BD6>20</color> <color=#7A8AA8>:</color> <color=#22E4FF>3</color>",
         Player::X},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The application restores the bars between matches.
        Get("Game/Top").SetActive(true);
        // The previous case hid both bars. Without this reset the two checks after ShowResultView
        // would hold from the second case on even if the call hid nothing.
        Get("Game/Bottom").SetActive(true);
        game->ShowResultView(c.title, c.score, c.winner);
        EXPECT_FALSE(Get("Game/Top").IsActiveSelf());
        EXPECT_FALSE(Get("Game/Bottom").IsActiveSelf());
        const Node& result = Get("Game/Result");
        EXPECT_TRUE(result.IsActiveSelf());
        // The result is built in the middle of the panel's children and must be moved to the end
        // when shown.
        EXPECT_EQ(result.SiblingIndex(), Get("Game").ChildCount() - 1);
        EXPECT_EQ(Text("Game/Result/Card/Col/RTitle"), c.title);
        // The score arrives ready formatted and is shown unchanged, tags included; the screen does
        // not build it from a state.
        EXPECT_EQ(Text("Game/Result/Card/Col/RScore"), c.score);
        const Platform::Image& glyph = ImageAt("Game/Result/Card/Col/RGlyph");
        // Both switches matter. The glyph's image is built disabled, so showing a winner has to
        // enable it as well as activate its node, and a draw following a win has to turn both off
        // again.
        EXPECT_EQ(glyph.GetNode().IsActiveSelf(), c.winner.has_value());
        EXPECT_EQ(glyph.IsEnabled(), c.winner.has_value());
        if (c.winner) {
            const Services::Theme t = CurrentTheme();
            // The sprite depends on the theme's piece style as well as on the winner, and the
            // sprite tables are looked up by that style.
            EXPECT_EQ(glyph.GetSprite(), (*c.winner == Player::X ? sprites.X : sprites.O).at(t.Style));
            EXPECT_TRUE(SameColor(glyph.GetColor(), t.PieceColor(*c.winner)));
        }
        // With or without the glyph the buttons keep their height.
        driver.AdvanceFrames(1);
        EXPECT_NEAR(Get("Game/Result/Card/Col/RBtns").Size().y, 64.0f, 1e-3f);
    }
}

TEST_F(GameScreenTest, ResultCardPopsAndSettles) {
    game->ShowResultView("Победили крестики!", "1 : 0", Player::X);
    // Samples the animation while the card and the glyph are still enlarged; the glyph is expected
    // to swell more than the card that holds it.
    driver.AdvanceSeconds(0.15f);
    EXPECT_GT(Get("Game/Result/Card").LocalScale().x, 1.05f);
    EXPECT_GT(Get("Game/Result/Card/Col/RGlyph").LocalScale().x, 1.1f);
    // By now 0.65 seconds have passed since the card appeared, and both scales must be back at 1,
    // or the card would stay slightly enlarged.
    driver.AdvanceSeconds(0.5f);
    EXPECT_FLOAT_EQ(Get("Game/Result/Card").LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(Get("Game/Result/Card/Col/RGlyph").LocalScale().x, 1.0f);
}

TEST_F(GameScreenTest, VeilStaysBlackInEveryTheme) {
    for (int index = 0; index < 5; ++index) {
        ReskinGame(index);
        // The veil's colour is fixed at black with 0.74 alpha, while the panel behind it, checked
        // next, takes the theme's background at 0.6 alpha. A repaint that treated both alike would
        // fail one of the two.
        EXPECT_TRUE(SameColor(ImageAt("Game/Result").GetColor(), {0.0f, 0.0f, 0.0f, 0.74f})) << index;
        EXPECT_TRUE(SameColor(ImageAt("Game").GetColor(), CurrentTheme().Bg.WithAlpha(0.6f)));
    }
}

TEST_F(GameScreenTest, ThemeRepaintsPiecesPillCardAndRails) {
    for (const int index : {Royale, Terracotta, Neon}) {
        SCOPED_TRACE(index);
        // The theme is switched first and read afterwards, so every expected value below belongs
        // to the new theme.
        ReskinGame(index);
        const Services::Theme t = CurrentTheme();
        EXPECT_EQ(ImageAt("Game/Top/ChipX/Icon").GetSprite(), sprites.X.at(t.Style));
        EXPECT_EQ(ImageAt("Game/Top/ChipO/Icon").GetSprite(), sprites.O.at(t.Style));
        EXPECT_TRUE(SameColor(ImageAt("Game/Top/ChipX/Icon").GetColor(), t.X));
        EXPECT_TRUE(SameColor(Get("Game/Top/ChipO/Name").GetComponent<Platform::Label>()->GetColor(), t.O));
        EXPECT_TRUE(SameColor(ImageAt("Game/Top/TurnPill").GetColor(), t.Surface2));
        EXPECT_TRUE(SameColor(ImageAt("Game/Result/Card").GetColor(), t.Surface));
        // The rails are inactive in this portrait screen but must be repainted all the same, or
        // they would come up in the old theme's colours on the next switch to landscape.
        for (const char* rail : {"Game/Top/ColRail", "Game/Bottom/ColRail"}) {
            EXPECT_TRUE(SameColor(ImageAt(rail).GetColor(), t.Surface.WithAlpha(0.55f))) << rail;
            EXPECT_TRUE(SameColor(Get(rail).GetComponent<Platform::Outline>()->EffectColor(),
                                  t.Mut.WithAlpha(0.32f)));
        }
    }
}

TEST_F(GameScreenTest, PortraitPlacesBarsAboveAndBelowTheBoard) {
    const Node& top = Get("Game/Top");
    EXPECT_TRUE(SamePoint(top.AnchorMin(), {0.0f, 1.0f}));
    EXPECT_TRUE(SamePoint(top.AnchorMax(), {1.0f, 1.0f}));
    EXPECT_TRUE(SamePoint(top.AnchoredPosition(), {0.0f, -44.0f}));
    EXPECT_NEAR(top.Size().y, 210.0f, 0.01f);
    EXPECT_TRUE(SamePoint(Get("Game/Top/ChipX").AnchoredPosition(), {24.0f, 0.0f}));
    EXPECT_TRUE(SamePoint(Get("Game/Top/ChipO").AnchoredPosition(), {-24.0f, 0.0f}));
    EXPECT_TRUE(SamePoint(Get("Game/Top/TurnPill").AnchoredPosition(), {0.0f, -152.0f}));
    EXPECT_TRUE(SamePoint(Get("Game/Top/TurnPill").SizeDelta(), {420.0f, 64.0f}));
    EXPECT_FLOAT_EQ(Get("Game/Top/TurnPill/TurnRow/Turn").GetComponent<Platform::Label>()->FontSize(), 30.0f);
    // The two bar buttons share the bar: 720 minus padding and spacing, halved.
    for (const char* button : {"Game/Bottom/Btn_Заново", "Game/Bottom/Btn_Меню"}) {
        // Works out to (720 - 60 - 20) / 2 = 320 units for each button, and the height below to
        // 110 - 24 = 86.
        EXPECT_NEAR(Get(button).Size().x, (720.0f - 60.0f - 20.0f) / 2.0f, 0.01f) << button;
        EXPECT_NEAR(Get(button).Size().y, 110.0f - 24.0f, 0.01f) << button;
    }
    const Platform::Rect bottom = driver.CanvasRect("Game/Bottom");
    EXPECT_NEAR(bottom.y, 24.0f, 0.01f);
    // The board stands between the bars.
    const Platform::Rect frame = driver.CanvasRect("Game/Frame");
    // Canvas y grows upwards: the frame's lower edge must lie above the bottom bar's upper edge,
    // and its upper edge below the pill, the lowest part of the top bar.
    EXPECT_GT(frame.YMin(), bottom.YMax());
    EXPECT_LT(frame.YMax(), driver.CanvasRect("Game/Top/TurnPill").YMin());
}

// In a square window two columns would leave the board 40 % of the width: both bars stand
// in the left column instead, one above the other, and the board takes the rest.
TEST_F(GameScreenTest, ANearSquareLandscapeWindowStacksBothBarsInTheLeftColumn) {
    // The 1000-pixel square window comes out as 960 canvas units a side, which is where the limits
    // below get their number.
    Landscape(1000, 1000);
    const Platform::Rect top = driver.CanvasRect("Game/Top/ColRail");
    const Platform::Rect bottom = driver.CanvasRect("Game/Bottom/ColRail");
    const Platform::Rect frame = driver.CanvasRect("Game/Frame");
    EXPECT_NEAR(top.x, bottom.x, 0.01f) << "one column";
    EXPECT_GT(top.YMin(), bottom.YMax()) << "the chips above the buttons";
    EXPECT_GT(frame.x, top.XMax()) << "the board right of the column";
    EXPECT_LT(frame.XMax(), 960.0f);
    // Two columns of 290 would leave 960 - 580 = 380 units, about 40 %. A frame wider than 576 is
    // therefore possible only with a single column.
    EXPECT_GT(frame.width, 0.6f * 960.0f);
    for (const char* path : {"Game/Top/ChipX", "Game/Top/ChipO", "Game/Top/TurnPill",
                             "Game/Bottom/Btn_Заново", "Game/Bottom/Btn_Меню"}) {
        const Platform::Rect r = driver.CanvasRect(path);
        EXPECT_GE(r.YMin(), 0.0f) << path;
        EXPECT_LE(r.YMax(), 960.0f) << path;
        EXPECT_LT(r.XMax(), frame.x) << path;
    }
    // Widened to 16:9, the screen goes back to a column on each side.
    Landscape(1280, 720);
    // The same screen object goes from stacked to split, so nothing of the one-column arrangement
    // may linger in the bottom bar.
    EXPECT_GT(driver.CanvasRect("Game/Bottom/ColRail").x, driver.CanvasRect("Game/Frame").XMax());
}

TEST_F(GameScreenTest, LandscapeMovesTheHudIntoTwoRailedColumns) {
    Landscape();
    const Node& top = Get("Game/Top");
    EXPECT_TRUE(SamePoint(top.AnchorMin(), {0.0f, 0.0f}));
    EXPECT_TRUE(SamePoint(top.AnchorMax(), {0.0f, 1.0f}));
    EXPECT_TRUE(SamePoint(top.Pivot(), {0.0f, 0.5f}));
    EXPECT_TRUE(SamePoint(top.Size(), {290.0f, 720.0f}));
    // A landscape element: its size and place in its column.
    struct Case {
        const char* path;
        Platform::Vector2 size;
        Platform::Vector2 position;
    };
    // The numbers fit together around each column's centre. The X chip spans 144 to 48, the O chip
    // 32 to -64 and the pill -80 to -144, with gaps of 16; the 332-high rail reaches 166 each way
    // and leaves 22 at both ends. The buttons span 108 to 8 and -8 to -108, and their 248-high
    // rail leaves 16. Changing a height or gap means moving the neighbours and the rail too.
    const Case cases[] = {
        {"Game/Top/ChipX", {250.0f, 96.0f}, {0.0f, 96.0f}},
        {"Game/Top/ChipO", {250.0f, 96.0f}, {0.0f, -16.0f}},
        {"Game/Top/TurnPill", {250.0f, 64.0f}, {0.0f, -112.0f}},
        {"Game/Bottom/Btn_Заново", {256.0f, 100.0f}, {0.0f, 58.0f}},
        {"Game/Bottom/Btn_Меню", {256.0f, 100.0f}, {0.0f, -58.0f}},
        {"Game/Top/ColRail", {274.0f, 332.0f}, {0.0f, 0.0f}},
        {"Game/Bottom/ColRail", {274.0f, 248.0f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Node& node = Get(c.path);
        EXPECT_TRUE(SamePoint(node.AnchorMin(), {0.5f, 0.5f}));
        EXPECT_TRUE(SamePoint(node.AnchorMax(), {0.5f, 0.5f}));
        EXPECT_TRUE(SamePoint(node.Size(), c.size));
        EXPECT_TRUE(SamePoint(node.AnchoredPosition(), c.position));
        EXPECT_TRUE(node.IsActiveInHierarchy());
    }
    const Platform::Rect right = driver.CanvasRect("Game/Bottom");
    EXPECT_NEAR(right.x, 1280.0f - 290.0f, 0.01f);
    EXPECT_NEAR(right.height, 720.0f, 0.01f);
    // The horizontal group has to be off here, or it would line the buttons up side by side again
    // and undo their stacked positions.
    EXPECT_FALSE(Get("Game/Bottom").GetComponent<Platform::HorizontalLayoutGroup>()->IsEnabled());
    EXPECT_FLOAT_EQ(Get("Game/Top/TurnPill/TurnRow/Turn").GetComponent<Platform::Label>()->FontSize(), 26.0f);
    // The board keeps 290 free on each side and 44 above and below, its frame inside that.
    EXPECT_TRUE(game->Board()->IsLandscape());
    // The width allows 1280 - 580 - 26 = 674 and the height 720 - 88 = 632, so the height decides
    // and the content is 632.
    EXPECT_NEAR(game->Board()->Content(), std::min(1280.0f - 2.0f * 290.0f - 26.0f, 720.0f - 2.0f * 44.0f),
                0.01f);

    // And back to portrait: the bar lays its buttons out again and the rails go.
    Resize(720, 1280);
    game->ApplyLayout(false);
    driver.AdvanceFrames(1);
    EXPECT_FALSE(Get("Game/Top/ColRail").IsActiveSelf());
    EXPECT_FALSE(Get("Game/Bottom/ColRail").IsActiveSelf());
    EXPECT_TRUE(Get("Game/Bottom").GetComponent<Platform::HorizontalLayoutGroup>()->IsEnabled());
    // The bar's padding of 60 is 30 on each side, so the buttons start at 30 and end at 720 - 30 =
    // 690.
    EXPECT_NEAR(driver.CanvasRect("Game/Bottom/Btn_Заново").x, 30.0f, 0.01f);
    EXPECT_NEAR(driver.CanvasRect("Game/Bottom/Btn_Меню").XMax(), 690.0f, 0.01f);
    EXPECT_NEAR(driver.CanvasRect("Game/Top").width, 720.0f, 0.01f);
}

TEST_F(GameScreenTest, ChoiceIsForwardedToTheOverlay) {
    // X X . X on row 3: X's move at (3, 3) can strike two ways.
    GameState state(Player::X);
    for (const Pos p : {Pos(3, 1), Pos(0, 0), Pos(3, 2), Pos(0, 7), Pos(3, 4), Pos(7, 0)}) {
        // Sides alternate with each move, so X gets (3, 1), (3, 2) and (3, 4) while O's replies go
        // to corners, away from row 3. After six moves X is to move again. Reordering the list
        // would hand pieces to the wrong side.
        state.Play(p);
    }
    const auto captures = state.Preview(Pos(3, 3));
    // Both checks are fatal: the code below reads the first capture and its options, and without a
    // real choice there would be nothing to show.
    ASSERT_EQ(captures.Count(), 1u);
    ASSERT_TRUE(captures[0].NeedsChoice());
    std::vector<int> picks;
    game->ShowChoice("Что зачеркнуть?", state.Board(), Pos(3, 3), Player::X, captures[0].Options(), 1,
                     [&picks](int i) { picks.push_back(i); });
    driver.AdvanceFrames(1);
    const Node& choice = Get("Game/Choice");
    EXPECT_TRUE(choice.IsActiveSelf());
    EXPECT_EQ(Text("Game/Choice/Prompt"), "Что зачеркнуть?");
    EXPECT_EQ(Get("Game/Choice/Plates").ChildCount(), 2u);
    // Two plates are present, and this path reaches the first of them, so the reported option
    // index is 0.
    driver.Tap("Game/Choice/Plates/Plate");
    EXPECT_EQ(picks, std::vector<int>{0});
}

} // namespace
} // namespace Zarvek::Client::UI::Testing

namespace Zarvek::Client::UI::Testing {
namespace {

// True when the rectangles share some area. The comparisons are strict, so touching edges do not
// count: x ranges 0 to 10 and 10 to 20 fail 10 < 10 and are taken as apart.
bool Overlap(const Platform::Rect& a, const Platform::Rect& b) {
    return a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() && b.YMin() < a.YMax();
}

// Allows 0.01 units of rounding on each edge: a right edge of 100.005 still fits in an outer edge
// of 100, while 100.02 does not.
bool Inside(const Platform::Rect& inner, const Platform::Rect& outer) {
    return inner.XMin() >= outer.XMin() - 0.01f && inner.XMax() <= outer.XMax() + 0.01f &&
           inner.YMin() >= outer.YMin() - 0.01f && inner.YMax() <= outer.YMax() + 0.01f;
}

TEST_F(GameScreenTest, OnlineHudNamesThePlayersSideAndReadsThePillAsTheirTurnOrTheOpponents) {
    // The side this device plays, the side to move, and what the two lines then read.
    struct Case {
        Player own;
        Player current;
        const char* youAre;
        const char* turn;
    };
    const Case cases[] = {
        {Player::X, Player::X, "Вы — крестики", "Ваш ход"},
        {Player::X, Player::O, "Вы — крестики", "Ход соперника"},
        {Player::O, Player::O, "Вы — нолики", "Ваш ход"},
        {Player::O, Player::X, "Вы — нолики", "Ход соперника"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.youAre) + " / " + c.turn);
        // The side is set before the HUD update, since the pill's wording depends on whether the
        // mover is this device's side. All four pairings are tried because naming the mover alone
        // would be right in only half of them.
        game->SetOnlineSide(c.own);
        const GameState state = StateOf({}, c.current, 0, 0);
        game->UpdateHud(&state, false, Player::O);
        EXPECT_TRUE(Get("Game/Top/YouAre").IsActiveInHierarchy());
        EXPECT_EQ(Text("Game/Top/YouAre"), c.youAre);
        EXPECT_EQ(Text("Game/Top/TurnPill/TurnRow/Turn"), c.turn);
        // The dot still shows the colour of the side to move.
        EXPECT_TRUE(SameColor(ImageAt("Game/Top/TurnPill/TurnRow/Icon").GetColor(),
                              CurrentTheme().PieceColor(c.current)));
    }
    // A local match afterwards reads as one again.
    game->SetOnlineSide(std::nullopt);
    // The pill is checked only after another HUD update, which rewrites its text now that no
    // online side is set.
    const GameState local = StateOf({}, Player::O, 0, 0);
    game->UpdateHud(&local, false, Player::O);
    EXPECT_FALSE(Get("Game/Top/YouAre").IsActiveSelf());
    EXPECT_EQ(Text("Game/Top/TurnPill/TurnRow/Turn"), "Ход: Нолики");
}

TEST_F(GameScreenTest, OnlinePartsStayClearOfTheBoardAndTheBarsInBothOrientations) {
    game->SetOnlineSide(Player::O);
    game->SetOnlineNote("Соперник переподключается…");
    // Portrait comes first because the fixture starts there. The side and the note are set once,
    // before the loop, so they also have to survive the switch to landscape.
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        if (landscape) {
            Landscape();
        }
        driver.AdvanceFrames(1);
        const Platform::Rect board = driver.CanvasRect("Game/Frame");
        const Platform::Rect you = driver.CanvasRect("Game/Top/YouAre");
        const Platform::Rect note = driver.CanvasRect("Game/Bottom/OnlineNote");
        EXPECT_TRUE(Get("Game/Bottom/OnlineNote").IsActiveInHierarchy());
        for (const char* other : {"Game/Top/TurnPill", "Game/Top/ChipX", "Game/Top/ChipO"}) {
            EXPECT_FALSE(Overlap(you, driver.CanvasRect(other))) << other;
        }
        for (const char* other : {"Game/Bottom/Btn_Заново", "Game/Bottom/Btn_Меню"}) {
            EXPECT_FALSE(Overlap(note, driver.CanvasRect(other))) << other;
        }
        EXPECT_FALSE(Overlap(you, board));
        EXPECT_FALSE(Overlap(note, board));
        if (landscape) {
            // On its column's rail, which has grown to hold it.
            EXPECT_TRUE(Inside(you, driver.CanvasRect("Game/Top/ColRail")));
            // The extra line shares the column with the chips, so the check covers a chip as well:
            // making room for one must not push the other off the rail.
            EXPECT_TRUE(Inside(driver.CanvasRect("Game/Top/ChipX"), driver.CanvasRect("Game/Top/ColRail")));
        }
    }
}

TEST_F(GameScreenTest, OnlineNoteShowsOnTheHudAndOnTheResultCardWhichMakesRoomForIt) {
    game->ShowResultView("Победили крестики!", "5 : 3", Player::X);
    driver.AdvanceFrames(1);
    // The card's height without a note, used below both as the size to outgrow and as the one to
    // return to.
    const float plain = Get("Game/Result/Card").Size().y;
    EXPECT_FALSE(Get("Game/Result/Card/Col/RNote").IsActiveSelf());

    game->SetOnlineNote("Соперник вышел");
    driver.AdvanceFrames(30);
    EXPECT_EQ(Text("Game/Result/Card/Col/RNote"), "Соперник вышел");
    EXPECT_TRUE(Get("Game/Result/Card/Col/RNote").IsActiveInHierarchy());
    EXPECT_EQ(Text("Game/Result/Card/Col/RTitle"), "Победили крестики!");
    EXPECT_GT(Get("Game/Result/Card").Size().y, plain);
    // Every row of the card stays inside it.
    const Platform::Rect card = driver.CanvasRect("Game/Result/Card");
    for (const char* row : {"RGlyph", "RTitle", "RScore", "RNote", "RBtns"}) {
        EXPECT_TRUE(Inside(driver.CanvasRect(std::string("Game/Result/Card/Col/") + row), card)) << row;
    }
    // One SetOnlineNote call feeds both places: the bar's note is updated even while the result
    // card keeps the bar hidden.
    EXPECT_EQ(Text("Game/Bottom/OnlineNote"), "Соперник вышел");

    game->SetOnlineNote("");
    EXPECT_FALSE(Get("Game/Result/Card/Col/RNote").IsActiveSelf());
    EXPECT_FALSE(Get("Game/Bottom/OnlineNote").IsActiveSelf());
    // No frame is advanced after the row goes, so the card's height must be right as soon as it is
    // read.
    EXPECT_NEAR(Get("Game/Result/Card").Size().y, plain, 0.01f);
}

TEST_F(GameScreenTest, ConfirmAsksOverEverythingAndOnlyItsFirstButtonGoesAhead) {
    int went = 0;
    // Each button, and whether the question went ahead.
    const std::pair<const char*, int> cases[] = {{"Btn_Остаться", 0}, {"Btn_Выйти", 1}};
    for (const auto& [button, goes] : cases) {
        SCOPED_TRACE(button);
        went = 0;
        game->ShowConfirm("Выйти из игры?", "Партия закончится", [&went] { ++went; });
        driver.AdvanceFrames(1);
        EXPECT_TRUE(Get("Game/Confirm").IsActiveSelf());
        // The question is moved behind all its siblings in child order whenever it is shown, since
        // a result card may have taken the last place.
        EXPECT_EQ(Get("Game/Confirm").SiblingIndex(), Get("Game").ChildCount() - 1);
        EXPECT_EQ(Text("Game/Confirm/Card/CTitle"), "Выйти из игры?");
        EXPECT_EQ(Text("Game/Confirm/Card/CText"), "Партия закончится");
        // The veil takes the taps meant for the screen below.
        EXPECT_THROW(driver.Tap("Cell_3_3"), Platform::TestDriverError);
        EXPECT_TRUE(calls.empty());
        driver.Tap(std::string("Game/Confirm/Card/CBtns/") + button);
        // Either button closes the question; they differ only in whether the callback runs.
        EXPECT_FALSE(Get("Game/Confirm").IsActiveSelf());
        EXPECT_EQ(went, goes);
    }
    // Hidden from outside, it never calls back.
    game->ShowConfirm("Выйти из игры?", "", [&went] { ++went; });
    game->HideConfirm();
    EXPECT_FALSE(Get("Game/Confirm").IsActiveSelf());
    // Still 1 from the last pass of the loop, where the leaving button ran the callback once. A
    // call made on hiding would make it 2.
    EXPECT_EQ(went, 1);
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
