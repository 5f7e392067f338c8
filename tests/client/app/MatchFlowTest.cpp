#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "client/services/Themes.h"
#include "core/AxisSelection.h"
#include "core/Board.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "platform/base/Vector3.h"
#include "platform/scene/Node.h"
#include "tests/client/app/AppFixture.h"

namespace Zarvek::Client::App::Testing {
namespace {

using Core::Player;
using Core::Pos;

// Every cell once, in the order a scripted game taps them.
using Script = std::vector<Pos>;

Script RowMajor() {
    Script cells;
    for (int r = 0; r < Core::Board::Size; ++r) {
        for (int c = 0; c < Core::Board::Size; ++c) {
            cells.push_back({r, c});
        }
    }
    return cells;
}

Script Shuffled(std::uint32_t seed) {
    Script cells = RowMajor();
    std::mt19937 engine(seed);
    std::shuffle(cells.begin(), cells.end(), engine);
    return cells;
}

// The core's own verdict on a two-player game over the script, striking the first option
// wherever a move offers a choice, as tapping the first plate of each choice does.
Core::GameState Simulate(const Script& script) {
    Core::GameState state(Player::X);
    for (const Pos& at : script) {
        Core::AxisSelection selection;
        for (const Core::AxisCapture& cap : state.Preview(at)) {
            if (cap.NeedsChoice()) {
                selection.Set(cap.Axis(), cap.Options()[0]);
            }
        }
        state.Play(at, selection);
    }
    return state;
}

int CountOf(const Core::Board& board, int absValue) {
    int count = 0;
    for (int r = 0; r < Core::Board::Size; ++r) {
        for (int c = 0; c < Core::Board::Size; ++c) {
            count += std::abs(board(r, c)) == absValue ? 1 : 0;
        }
    }
    return count;
}

// A game opened on the menu (the onboarding already seen), with ways to tap through whole
// matches: scripted two-player games and games against the bot.
class MatchFlowTest : public AppFixture {
protected:
    void SetUp() override {
        MarkOnboarded();
        Launch();
    }

    // Taps through a whole two-player game, choosing the first plate whenever asked.
    void PlayScripted(const Script& script) {
        for (const Pos& at : script) {
            PlayCell(at.R, at.C);
            while (Game().IsChoosing()) {
                Driver().Tap("Plate");
                Settle();
            }
        }
    }

    // Plays X's moves against the bot until the match ends: the first empty cell each turn.
    void PlayAgainstBot() {
        for (int guard = 0; guard < 200 && !Game().State()->IsOver(); ++guard) {
            if (Game().IsChoosing()) {
                Driver().Tap("Plate");
            } else {
                const Core::Board& board = Game().State()->Board();
                const Pos at = *board.EmptyCells().begin();
                Driver().Tap("Cell_" + std::to_string(at.R) + "_" + std::to_string(at.C));
            }
            Settle();
        }
    }

    std::string ResultTitle() const { return Driver().LabelText("RTitle"); }
};

TEST_F(MatchFlowTest, ATwoPlayerGameByTapsEndsWithTheResultCardAndTheTally) {
    // Row-major order is a draw; the first shuffle with a winner serves.
    std::uint32_t seed = 0;
    while (Simulate(Shuffled(seed)).IsDraw()) {
        ++seed;
    }
    const Script script = Shuffled(seed);
    const Core::GameState expected = Simulate(script);

    Driver().Tap("Btn_Два игрока");
    ASSERT_TRUE(IsActive("Game"));
    EXPECT_FALSE(Game().IsVsAi());
    PlayScripted(script);

    ASSERT_TRUE(Game().State()->IsOver());
    EXPECT_EQ(Game().State()->Board(), expected.Board());
    EXPECT_EQ(Game().State()->ScoreOf(Player::X), expected.ScoreOf(Player::X));
    Driver().AdvanceSeconds(0.5f);
    EXPECT_TRUE(IsActive("Result"));
    EXPECT_FALSE(IsActive("Game/Top"));
    EXPECT_FALSE(IsActive("Game/Bottom"));
    const bool xWon = expected.Winner() == Player::X;
    EXPECT_EQ(ResultTitle(), xWon ? "Победили крестики!" : "Победили нолики!");
    EXPECT_EQ(Driver().LabelText("RScore"),
              GameController::ScoreLine(Services::Themes::All().front(), expected.ScoreOf(Player::X),
                                        expected.ScoreOf(Player::O)));
    EXPECT_EQ(StoredInt("zarvek_wins_x"), xWon ? 1 : 0);
    EXPECT_EQ(StoredInt("zarvek_wins_o"), xWon ? 0 : 1);

    // The menu shows the tally; the finished game is not counted again.
    Driver().Tap("Game/Result/Card/Col/RBtns/Btn_Меню");
    EXPECT_TRUE(IsActive("Menu"));
    EXPECT_EQ(Driver().LabelText("Stats"),
              std::string("Побед:  × ") + (xWon ? "1" : "0") + "  ·  ○ " + (xWon ? "0" : "1"));
    EXPECT_EQ(StoredInt("zarvek_wins_x") + StoredInt("zarvek_wins_o"), 1);
}

TEST_F(MatchFlowTest, ADrawShowsTheDrawCardAndCountsNoWin) {
    const Script draw = RowMajor();
    ASSERT_TRUE(Simulate(draw).IsDraw());

    Driver().Tap("Btn_Два игрока");
    PlayScripted(draw);
    ASSERT_TRUE(Game().State()->IsDraw());
    EXPECT_EQ(ResultTitle(), "Ничья");
    EXPECT_EQ(StoredInt("zarvek_wins_x"), 0);
    EXPECT_EQ(StoredInt("zarvek_wins_o"), 0);
}

// Section: against the bot.

// One match against the bot per level, named by the menu button that starts it.
class BotGameTest : public MatchFlowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BotGameTest, AGameAgainstTheBotRunsToTheEnd) {
    Driver().Tap(GetParam());
    ASSERT_TRUE(Game().IsVsAi());
    PlayAgainstBot();

    ASSERT_TRUE(Game().State()->IsOver());
    // The bot answered every move: 32 O pieces, live or struck.
    EXPECT_EQ(CountOf(Game().State()->Board(), 2), 32);
    Driver().AdvanceSeconds(0.5f);
    EXPECT_TRUE(IsActive("Result"));
    EXPECT_FALSE(Game().IsBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BotGameTest, ::testing::Values("Btn_Лёгкий", "Btn_Средний", "Btn_Сложный"), [](const auto& info) {
        return std::string(info.index == 0 ? "Easy" : info.index == 1 ? "Medium" : "Hard");
    });

TEST_F(MatchFlowTest, TapsAreIgnoredWhileTheBotIsToMoveAndDuringAnimations) {
    Driver().Tap("Btn_Лёгкий");
    Driver().Tap("Cell_3_3");
    ASSERT_TRUE(Game().IsBusy());
    // During X's own animation.
    Driver().Tap("Cell_4_4");
    EXPECT_EQ(Game().State()->Board()(4, 4), 0);
    Driver().AdvanceSeconds(0.2f);
    // During the bot's 0.45 s wait: O is to move and the HUD says the bot is thinking.
    ASSERT_EQ(Game().State()->Current(), Player::O);
    EXPECT_EQ(Driver().LabelText("Turn"), "ИИ думает…");
    Driver().Tap("Cell_5_5");
    EXPECT_EQ(Game().State()->Board()(5, 5), 0);
    EXPECT_EQ(CountOf(Game().State()->Board(), 2), 0);
    Settle();
    EXPECT_EQ(CountOf(Game().State()->Board(), 2), 1);
    EXPECT_EQ(Game().State()->Current(), Player::X);
}

TEST_F(MatchFlowTest, TapsOnTakenCellsAreIgnored) {
    Driver().Tap("Btn_Два игрока");
    // X strikes (0,0)..(0,2); O plays row 7.
    PlayCells({{0, 0}, {7, 0}, {0, 1}, {7, 2}, {0, 2}});
    ASSERT_EQ(Game().State()->Board()(0, 1), -1);
    const Player toMove = Game().State()->Current();
    for (const char* cell : {"Cell_0_1", "Cell_7_0"}) {
        Driver().Tap(cell);
        EXPECT_FALSE(Game().IsBusy()) << cell;
        EXPECT_EQ(Game().State()->Current(), toMove) << cell;
    }
}

// Section: choices.

TEST_F(MatchFlowTest, OneAxisToChooseAndOneStruckByItsBestShowOnePromptWithTheCombo) {
    Driver().Tap("Btn_Два игрока");
    // Row 0 gets a run of four around (0,2) (two ways to strike); column 2 a plain triple.
    const Script setup{{0, 0}, {7, 0}, {0, 1}, {7, 2}, {0, 3}, {7, 4}, {1, 2}, {7, 6}, {2, 2}, {5, 0}};
    PlayCells(setup);
    Driver().Tap("Cell_0_2");

    ASSERT_TRUE(Game().IsChoosing());
    EXPECT_TRUE(IsActive("Choice"));
    EXPECT_FALSE(IsActive("Game/Top"));
    EXPECT_FALSE(IsActive("Game/Bottom"));
    EXPECT_EQ(Driver().LabelText("Prompt"), "Что зачеркнуть?");
    EXPECT_EQ(Driver().Get("Plates").ChildCount(), 2u);
    // Two axes strike, so each option shows twice its points.
    EXPECT_EQ(Driver().LabelText("Game/Choice/Plates/Plate/ScoreCol/Score"), "+2");
    EXPECT_EQ(Game().State()->Board()(0, 2), 0) << "nothing is played before the choice";

    Driver().Tap("Plate");
    Settle();
    EXPECT_FALSE(Game().IsChoosing());
    EXPECT_FALSE(IsActive("Choice"));
    EXPECT_TRUE(IsActive("Game/Top"));
    Script played = setup;
    played.push_back({0, 2});
    EXPECT_EQ(Game().State()->Board(), Simulate(played).Board());
    EXPECT_EQ(Game().State()->ScoreOf(Player::X), 4);
    EXPECT_EQ(Game().StruckLines().size(), 2u);
}

TEST_F(MatchFlowTest, TwoAxesToChooseAreAskedOneAfterTheOtherBeforeTheMoveIsPlayed) {
    Driver().Tap("Btn_Два игрока");
    // Runs of four through (1,2) on row 1 and on column 2.
    const Script setup{{1, 0}, {7, 0}, {1, 1}, {7, 2}, {1, 3}, {7, 4},
                       {0, 2}, {7, 6}, {2, 2}, {5, 0}, {3, 2}, {5, 2}};
    PlayCells(setup);
    Driver().Tap("Cell_1_2");

    ASSERT_TRUE(Game().IsChoosing());
    EXPECT_EQ(Driver().LabelText("Prompt"), "Что зачеркнуть? · горизонталь");
    Driver().Tap("Plate");
    ASSERT_TRUE(Game().IsChoosing());
    EXPECT_EQ(Driver().LabelText("Prompt"), "Что зачеркнуть?");
    EXPECT_EQ(Game().State()->Board()(1, 2), 0) << "the move waits for the second pick";

    Driver().Tap("Plate");
    Settle();
    EXPECT_FALSE(Game().IsChoosing());
    Script played = setup;
    played.push_back({1, 2});
    EXPECT_EQ(Game().State()->Board(), Simulate(played).Board());
    EXPECT_EQ(Game().State()->ScoreOf(Player::X), 4);
}

// Section: leaving a move half-way.

// When the player leaves a move: while a strike plays out, or while the bot waits to answer.
enum class Moment { StrikeAnimation, BotWait };
// How: the restart button or the menu button of the game screen.
enum class Leave { Restart, Menu };

// One row of the table of interruptions: its name, the moment and the way out.
struct InterruptCase {
    const char* name;
    Moment moment;
    Leave leave;
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name;
}

// Leaving a move half-way, for every row of the table.
class InterruptTest : public MatchFlowTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptTest, LeavingStopsTheMoveAndTheBot) {
    const InterruptCase& param = GetParam();
    if (param.moment == Moment::StrikeAnimation) {
        Driver().Tap("Btn_Два игрока");
        PlayCells({{0, 0}, {7, 0}, {0, 1}, {7, 2}});
        Driver().Tap("Cell_0_2");
        Driver().AdvanceFrames(5);
        ASSERT_EQ(Game().StruckLines().size(), 1u);
        ASSERT_GT(Game().DrawnLineCount(), 0u);
    } else {
        Driver().Tap("Btn_Лёгкий");
        Driver().Tap("Cell_3_3");
        Driver().AdvanceSeconds(0.3f);
        ASSERT_EQ(Game().State()->Current(), Player::O);
    }
    ASSERT_TRUE(Game().IsBusy());
    const Core::Board before = Game().State()->Board();

    Driver().Tap(param.leave == Leave::Restart ? "Game/Bottom/Btn_Заново" : "Game/Bottom/Btn_Меню");
    Driver().AdvanceSeconds(1.0f);

    EXPECT_FALSE(Game().IsBusy());
    EXPECT_TRUE(Game().StruckLines().empty());
    EXPECT_EQ(Game().DrawnLineCount(), 0u);
    // A punch cut short does not leave the mover's chip enlarged.
    EXPECT_EQ(Driver().Get("Game/Top/ChipX").LocalScale(), Platform::Vector3::One());
    if (param.leave == Leave::Restart) {
        EXPECT_TRUE(IsActive("Game"));
        EXPECT_EQ(Game().State()->Board(), Core::Board());
        EXPECT_EQ(Game().State()->Current(), Player::X);
        EXPECT_EQ(Game().IsVsAi(), param.moment == Moment::BotWait);
    } else {
        EXPECT_TRUE(IsActive("Menu"));
        EXPECT_FALSE(IsActive("Game"));
        // The abandoned match keeps its state as it was; the bot never moved.
        EXPECT_EQ(Game().State()->Board(), before);
        EXPECT_EQ(Game().State()->Current(), Player::O);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptTest,
    ::testing::Values(InterruptCase{"RestartDuringBotWait", Moment::BotWait, Leave::Restart},
                      InterruptCase{"MenuDuringBotWait", Moment::BotWait, Leave::Menu},
                      InterruptCase{"RestartDuringStrike", Moment::StrikeAnimation, Leave::Restart},
                      InterruptCase{"MenuDuringStrike", Moment::StrikeAnimation, Leave::Menu}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchFlowTest, LeavingAMatchTakesDownTheScoreFloatsStillRisingFromTheChips) {
    for (const char* leave : {"Game/Bottom/Btn_Заново", "Game/Bottom/Btn_Меню"}) {
        Driver().Tap("Btn_Два игрока");
        // The move is over after its last pause; the +1 over X's chip rises a while longer.
        PlayCells({{0, 0}, {7, 0}, {0, 1}, {7, 2}, {0, 2}});
        ASSERT_NE(Driver().Find("Game/Top/ChipX/ScoreDelta"), nullptr) << leave;
        Driver().Tap(leave);
        Driver().AdvanceSeconds(1.0f);
        EXPECT_EQ(Driver().Find("Game/Top/ChipX/ScoreDelta"), nullptr) << leave;
        if (IsActive("Game")) {
            Driver().Tap("Game/Bottom/Btn_Меню");
        }
    }
}

TEST_F(MatchFlowTest, AMatchStartedAfterLeavingOneStartsClean) {
    Driver().Tap("Btn_Два игрока");
    PlayCells({{0, 0}, {7, 0}, {0, 1}, {7, 2}});
    Driver().Tap("Cell_0_2");
    Driver().Tap("Game/Bottom/Btn_Меню");
    Driver().Tap("Btn_Средний");

    EXPECT_TRUE(IsActive("Game"));
    EXPECT_TRUE(IsActive("Game/Top"));
    EXPECT_TRUE(IsActive("Game/Bottom"));
    EXPECT_FALSE(IsActive("Result"));
    EXPECT_EQ(Game().State()->Board(), Core::Board());
    EXPECT_TRUE(Game().IsVsAi());
    EXPECT_EQ(Driver().LabelText("Game/Top/ChipX/Score"), "0");
}

} // namespace
} // namespace Zarvek::Client::App::Testing
