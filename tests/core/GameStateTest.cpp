/*
 * Checks the rules of a game in progress: legal moves, turn order, scores, the end of the game and
 * the loading of snapshots. Most positions are drawn as text, flattened and loaded through
 * FromSnapshot, so a test can start in mid-game with chosen scores without playing up to that
 * point. Moves then go through Play, and the board, the player to move and the scores are read
 * back.
 */
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "core/InvalidOperationError.h"
#include "tests/core/BoardText.h"

namespace Zarvek::Core {
namespace {

using Testing::DrawBoard;
using Testing::ParseBoard;

// Writes cell (r, c) at index r * 8 + c, the row-major order that FromSnapshot reads.
std::vector<std::int32_t> Flat(const Board& b) {
    std::vector<std::int32_t> flat;
    for (int r = 0; r < Board::Size; ++r) {
        for (int c = 0; c < Board::Size; ++c) {
            flat.push_back(b(r, c));
        }
    }
    return flat;
}

// The scores are taken as given and need not match the struck pieces in the drawing, which lets a
// test combine any score with any board.
GameState StateOf(std::string_view drawing, Player current, int x = 0, int o = 0) {
    return GameState::FromSnapshot(Flat(ParseBoard(drawing)), current, x, o);
}

// Every cell taken, nothing left to strike: only the scores decide.
constexpr std::string_view FullBoard = R"(
    xxxooooo
    XOXOXOXO
    OXOXOXOX
    XOXOXOXO
    OXOXOXOX
    XOXOXOXO
    OXOXOXOX
    XOXOXOXO
)";

TEST(GameState, NewState) {
    const GameState s(Player::X);
    EXPECT_EQ(s.Board(), Board());
    EXPECT_EQ(s.Current(), Player::X);
    EXPECT_EQ(s.Scores(), ScoreSet(0, 0));
    EXPECT_FALSE(s.IsOver());
    EXPECT_FALSE(s.IsDraw());
    EXPECT_EQ(s.Winner(), std::nullopt);
    EXPECT_EQ(GameState(Player::O).Current(), Player::O);
}

TEST(GameState, IllegalMovesThrowAndChangeNothing) {
    GameState s = StateOf(R"(
        ........
        .x......
        .....o..
        ........
        ........
        ........
        ........
        ........
    )",
                          Player::O, 2, 3);
    const Board before = s.Board();
    // These are a struck cell, an active piece and three positions off the board. Starting from
    // 2:3 with O to move makes a reset of the scores or a passed turn show up.
    const Pos illegal[] = {{1, 1}, {2, 5}, {8, 0}, {0, 8}, {-1, 3}};
    for (Pos at : illegal) {
        EXPECT_THROW(s.Play(at), InvalidOperationError) << at;
        EXPECT_EQ(s.Board(), before);
        EXPECT_EQ(s.Current(), Player::O);
        EXPECT_EQ(s.Scores(), ScoreSet(2, 3));
    }
    // Catching std::logic_error also requires InvalidOperationError to derive from it. FAIL()
    // covers the case where Play returns without throwing.
    try {
        s.Play(Pos(2, 5));
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Illegal move at Pos { R = 2, C = 5 }: cell must be empty and in bounds.");
    }
}

TEST(GameState, TurnPassesAfterEveryMoveScoringOrNot) {
    GameState s = StateOf(R"(
        XX......
        ........
        ........
        ........
        ........
        ........
        ........
        ........
    )",
                          Player::O);
    EXPECT_EQ(s.Play(Pos(7, 7)), 0);
    EXPECT_EQ(s.Current(), Player::X);
    // X completes (0,0) to (0,2) for one point, and O is still next: scoring does not earn another
    // turn.
    EXPECT_EQ(s.Play(Pos(0, 2)), 1);
    EXPECT_EQ(s.Current(), Player::O);
    EXPECT_EQ(s.Scores(), ScoreSet(1, 0));
    EXPECT_EQ(s.ScoreOf(Player::X), 1);
    EXPECT_EQ(s.ScoreOf(Player::O), 0);
}

TEST(GameState, EndDrawAndWinnerTable) {
    struct Case {
        int x, o;
        std::optional<Player> winner;
        bool draw;
    };
    // X is to move in every case, so the winner has to come from the scores: 2:9 goes to O
    // although the turn is X's.
    const Case cases[] = {{7, 7, std::nullopt, true}, {8, 5, Player::X, false}, {2, 9, Player::O, false}};
    for (const Case& k : cases) {
        const GameState s = StateOf(FullBoard, Player::X, k.x, k.o);
        EXPECT_TRUE(s.IsOver());
        EXPECT_EQ(s.IsDraw(), k.draw) << k.x << ":" << k.o;
        EXPECT_EQ(s.Winner(), k.winner) << k.x << ":" << k.o;
    }
}

TEST(GameState, OneEmptyCellIsNotOverWhateverTheScores) {
    std::vector<std::int32_t> flat = Flat(ParseBoard(FullBoard));
    // Index 63 is row 7, column 7. One free cell keeps the game open even at 40:0, so no winner is
    // named early.
    flat[63] = 0;
    const GameState s = GameState::FromSnapshot(flat, Player::O, 40, 0);
    EXPECT_FALSE(s.IsOver());
    EXPECT_FALSE(s.IsDraw());
    EXPECT_EQ(s.Winner(), std::nullopt);
}

TEST(GameState, PlayAfterTheEndIsIllegal) {
    GameState s = StateOf(FullBoard, Player::X);
    // One of these cells holds a struck piece and the other an active one; both count as taken.
    for (Pos p : {Pos(0, 0), Pos(7, 7)}) {
        EXPECT_THROW(s.Play(p), InvalidOperationError);
    }
}

TEST(GameState, CloneIsDeepAndIndependent) {
    GameState s(Player::X);
    s.Play(Pos(3, 3));
    GameState copy = s.Clone();
    // O makes this move on the copy only. The original must keep (4, 4) empty and still have O to
    // move, while the copy passes the turn to X.
    copy.Play(Pos(4, 4));
    EXPECT_EQ(s.Board()(4, 4), 0);
    EXPECT_EQ(s.Current(), Player::O);
    EXPECT_EQ(s.Scores(), ScoreSet(0, 0));
    EXPECT_EQ(copy.Board()(3, 3), 1);
    EXPECT_EQ(copy.Board()(4, 4), 2);
    EXPECT_EQ(copy.Current(), Player::X);
}

TEST(GameState, FromSnapshotCopiesRowMajorVerbatim) {
    std::array<std::int32_t, 64> flat{};
    // Index 9 is 1 * 8 + 1, so it must appear at (1, 1); swapped rows and columns would not show
    // here, since both are 1.
    flat[9] = -2;
    flat[63] = 7; // not a cell value, but snapshots are not checked
    const GameState s = GameState::FromSnapshot(flat, Player::O, 4, 6);
    EXPECT_EQ(s.Board()(1, 1), -2);
    EXPECT_EQ(s.Board()(7, 7), 7);
    EXPECT_EQ(s.Current(), Player::O);
    EXPECT_EQ(s.Scores(), ScoreSet(4, 6));
}

TEST(GameState, ShortSnapshotFailsWithoutReadingPastIt) {
    // One entry short: the read of index 63 must throw, and with the empty snapshot the very first
    // read must.
    const std::vector<std::int32_t> flat(63, 1);
    EXPECT_THROW(GameState::FromSnapshot(flat, Player::X, 0, 0), std::out_of_range);
    EXPECT_THROW(GameState::FromSnapshot({}, Player::X, 0, 0), std::out_of_range);
}

TEST(GameState, PreviewNeitherChecksNorChanges) {
    const GameState s = StateOf(R"(
        .XX.....
        ........
        ........
        ........
        ........
        ........
        ........
        ........
    )",
                                Player::X);
    const std::string before = DrawBoard(s.Board());
    // Placing X at (0, 3) would complete three in a row, so one choice is offered.
    EXPECT_EQ(s.Preview(Pos(0, 3)).Count(), 1u);
    EXPECT_EQ(s.Preview(Pos(0, 1)).Count(), 0u) << "an occupied cell is previewed, not rejected";
    EXPECT_EQ(DrawBoard(s.Board()), before);
    EXPECT_EQ(s.Current(), Player::X);
}

} // namespace
} // namespace Zarvek::Core
