/*
 * Plays 150 complete random games and checks each move against what was known before it.
 * PlayOneGame picks a cell, saves the board, scores and preview, tries the best play on clones,
 * then plays a random selection on the real state and compares it with Expected. All random draws
 * come from one generator per game, so a seed replays the same game as long as the order of the
 * draws is unchanged.
 */
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "core/InvalidOperationError.h"
#include "core/PlayerExtensions.h"
#include "core/Rules.h"
#include "core/SeededRandom.h"
#include "tests/core/BoardText.h"

namespace Zarvek::Core {
namespace {

using Testing::DrawBoard;

// A random selection for a previewed move: per axis a random option, or (one time in four)
// no entry, which must mean the best one.
AxisSelection RandomSelection(const AxisCaptureList& preview, SeededRandom& rng) {
    AxisSelection selection;
    for (const AxisCapture& capture : preview) {
        if (rng.NextInt(4) == 0) {
            continue;
        }
        const auto i =
            static_cast<std::size_t>(rng.NextInt(static_cast<std::int32_t>(capture.Options().size())));
        selection.Set(capture.Axis(), capture.Options()[i]);
    }
    return selection;
}

// What a move should do, worked out from its preview alone: the piece placed, the chosen
// (or best) strikes crossed out, their scores summed and doubled for a combo.
std::pair<Board, int> Expected(const Board& before, Player mover, Pos at, const AxisCaptureList& preview,
                               const AxisSelection& selection) {
    Board b = before;
    // The piece goes down before the strikes, because the crossed lines include its cell. Placed
    // afterwards, it would overwrite the strike and be active again.
    b.Set(at, PlayerExtensions::Active(mover));
    int points = 0;
    for (const AxisCapture& capture : preview) {
        // A null result means the selection has no entry for this axis, and the best option stands
        // in.
        const CaptureResolution* chosen = selection.Find(capture.Axis());
        const CaptureResolution& r = chosen ? *chosen : capture.Best();
        points += r.Score();
        for (Pos p : r.Crossed()) {
            b.Set(p, -std::abs(b[p]));
        }
    }
    return {b, preview.Count() > 1 ? points * 2 : points};
}

void PlayOneGame(std::uint32_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SeededRandom rng(seed);
    GameState state(Player::X);
    for (int move = 0; move < Board::CellCount; ++move) {
        ASSERT_FALSE(state.IsOver()) << "move " << move;
        std::vector<Pos> empties(state.Board().EmptyCells().begin(), state.Board().EmptyCells().end());
        // Each move fills one cell, and striking changes a piece's sign but never empties its
        // cell, so the count falls by exactly one per move.
        ASSERT_EQ(empties.size(), static_cast<std::size_t>(Board::CellCount - move));

        const Pos at =
            empties[static_cast<std::size_t>(rng.NextInt(static_cast<std::int32_t>(empties.size())))];
        const Player mover = state.Current();
        const Board before = state.Board();
        const ScoreSet scoresBefore = state.Scores();
        const AxisCaptureList preview = state.Preview(at);

        // Evaluate's gain is what playing with no selection, or with its own, scores.
        const auto [gain, choices] = Rules::Evaluate(before, mover, at);
        // Clones keep the real state at the position before the move, which the random selection
        // is still to be played on.
        GameState plain = state.Clone();
        GameState chosen = state.Clone();
        ASSERT_EQ(plain.Play(at), gain);
        ASSERT_EQ(chosen.Play(at, choices), gain);
        ASSERT_EQ(plain.Board(), chosen.Board());

        const AxisSelection selection = RandomSelection(preview, rng);
        const auto [expectedBoard, expectedPoints] = Expected(before, mover, at, preview, selection);
        const int points = state.Play(at, selection);
        ASSERT_EQ(points, expectedPoints) << DrawBoard(before) << at;
        ASSERT_EQ(DrawBoard(state.Board()), DrawBoard(expectedBoard)) << DrawBoard(before) << at;
        ASSERT_GE(points, 0);

        ASSERT_EQ(state.Current(), PlayerExtensions::Other(mover));
        ASSERT_EQ(state.Scores(), scoresBefore.With(mover, points))
            << "only the mover's score moves, never down";
        for (int r = 0; r < Board::Size; ++r) {
            for (int c = 0; c < Board::Size; ++c) {
                // Comparing the exact value, not just the sign, also proves that a struck cell
                // keeps its owner.
                if (before(r, c) < 0) {
                    ASSERT_EQ(state.Board()(r, c), before(r, c)) << "struck cell changed at " << Pos(r, c);
                }
            }
        }
    }
    EXPECT_TRUE(state.IsOver());
    EXPECT_EQ(state.IsDraw(), state.Scores().Leader() == 0);
    EXPECT_EQ(state.Winner().has_value(), state.Scores().Leader() != 0);
    EXPECT_THROW(state.Play(Pos(0, 0)), InvalidOperationError);
}

TEST(Playout, RandomGamesKeepEveryInvariant) {
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        PlayOneGame(seed);
        // A failed ASSERT only leaves PlayOneGame, so without this check the loop would go on to
        // the remaining seeds.
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace Zarvek::Core
