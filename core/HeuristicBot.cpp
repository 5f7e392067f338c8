/*
 * Chooses a cell for the side to move by evaluating empty cells through the rules. Choose gathers
 * those cells and branches on the difficulty: a random cell or the best gain, the best gain alone,
 * or a rating that also weighs the opponent's reply and the player's own grouping. The two
 * searches walk a shuffled list and replace the best cell only on a strictly higher value, so ties
 * go to whichever cell the shuffle put first.
 */
#include "core/HeuristicBot.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "core/InvalidOperationError.h"
#include "core/PlayerExtensions.h"
#include "core/Rules.h"

namespace Zarvek::Core {

namespace {

// A randomly picked cell still gets the choices and gain that Evaluate returns for it; only the
// cell is left to chance.
BotMove MoveAt(const GameState& state, Pos at) {
    auto [gain, choices] = Rules::Evaluate(state.Board(), state.Current(), at);
    return BotMove(at, std::make_shared<const AxisSelection>(choices), gain);
}

} // namespace

HeuristicBot::HeuristicBot(Difficulty difficulty, std::optional<std::uint32_t> seed)
    : _difficulty(difficulty), _rng(seed) {}

BotMove HeuristicBot::Choose(const GameState& state) {
    CellList empties;
    for (Pos p : state.Board().EmptyCells()) {
        empties.PushBack(p);
    }
    if (empties.Empty()) {
        throw InvalidOperationError("No legal moves: the game is over.");
    }
    switch (_difficulty) {
    case Difficulty::Easy:
        return ChooseEasy(state, empties);
    case Difficulty::Medium:
        return BestImmediate(state, empties);
    default:
        return ChooseHard(state, empties);
    }
}

BotMove HeuristicBot::ChooseEasy(const GameState& state, std::span<const Pos> empties) {
    if (_rng.NextDouble() < 0.7) {
        const auto i = _rng.NextInt(static_cast<std::int32_t>(empties.size()));
        return MoveAt(state, empties[static_cast<std::size_t>(i)]);
    }
    return BestImmediate(state, empties);
}

BotMove HeuristicBot::BestImmediate(const GameState& state, std::span<const Pos> empties) {
    const CellList order = Shuffled(empties);
    // Starting below zero lets a move that gains 0 be taken, so bestCell is filled even when no
    // cell scores.
    std::int32_t bestGain = -1;
    Pos bestCell;
    AxisSelection bestChoices;
    for (Pos cell : order) {
        auto [gain, choices] = Rules::Evaluate(state.Board(), state.Current(), cell);
        if (gain > bestGain) {
            bestGain = gain;
            bestCell = cell;
            bestChoices = choices;
        }
    }
    return BotMove(bestCell, std::make_shared<const AxisSelection>(bestChoices), bestGain);
}

BotMove HeuristicBot::ChooseHard(const GameState& state, std::span<const Pos> empties) {
    const CellList order = Shuffled(empties);
    double bestRating = -std::numeric_limits<double>::infinity();
    std::int32_t bestGain = 0;
    Pos bestCell;
    AxisSelection bestChoices;
    for (Pos cell : order) {
        auto [gain, choices] = Rules::Evaluate(state.Board(), state.Current(), cell);
        // The trial move is played on a clone to leave the real match untouched. Play passes the
        // turn, so the reply below is the opponent's best gain.
        GameState next = state.Clone();
        next.Play(cell, choices);
        const std::int32_t reply = next.IsOver() ? 0 : BestImmediateGain(next);
        // Measured on the board before the move. With gain 4, reply 5 and block 2 the rating is 4
        // - 4.5 + 0.5 = 0.
        const double block = BlockBonus(state.Board(), state.Current(), cell);
        // Summed in this order, in doubles, so ratings tie exactly where they should.
        double rating = static_cast<double>(gain) + static_cast<double>(reply) * -0.9;
        rating += block * 0.25;
        if (rating > bestRating) {
            bestRating = rating;
            // The returned move reports its immediate gain, not the rating that won.
            bestGain = gain;
            bestCell = cell;
            bestChoices = choices;
        }
    }
    return BotMove(bestCell, std::make_shared<const AxisSelection>(bestChoices), bestGain);
}

// Gives the gain alone, without a shuffle, since tied cells lead to the same number. The result is
// 0 when nothing scores.
std::int32_t HeuristicBot::BestImmediateGain(const GameState& state) {
    std::int32_t best = 0;
    for (Pos cell : state.Board().EmptyCells()) {
        best = std::max(best, Rules::Evaluate(state.Board(), state.Current(), cell).first);
    }
    return best;
}

// Looks at the 2 x 2 squares that contain at and returns the largest number of the player's active
// pieces in one of them, counting at itself. For a cell on the board the result runs from 1 to 4.
double HeuristicBot::BlockBonus(const Board& board, Player player, Pos at) {
    const std::int32_t own = PlayerExtensions::Active(player);
    const auto counts = [&](std::int32_t r, std::int32_t c) {
        // The cell at is still empty on this board, so it has to be matched by position.
        return (Pos(r, c) == at || board(r, c) == own) ? 1 : 0;
    };
    const Pos corners[] = {{at.R - 1, at.C - 1}, {at.R - 1, at.C}, {at.R, at.C - 1}, {at.R, at.C}};
    std::int32_t best = 0;
    for (Pos tl : corners) {
        // Squares reaching over the edge are skipped: for at (0, 0) only the one whose top left is
        // (0, 0) remains.
        if (!Board::InBounds(tl) || !Board::InBounds(tl.R + 1, tl.C + 1)) {
            continue;
        }
        const std::int32_t n =
            counts(tl.R, tl.C) + counts(tl.R, tl.C + 1) + counts(tl.R + 1, tl.C) + counts(tl.R + 1, tl.C + 1);
        best = std::max(best, n);
    }
    return static_cast<double>(best);
}

HeuristicBot::CellList HeuristicBot::Shuffled(std::span<const Pos> cells) {
    CellList out(cells);
    // A Fisher-Yates shuffle from the back, where j is drawn with the bound i + 1 so a cell may
    // stay in place. The test lowers i after comparing: three cells give i = 2, then 1, and lists
    // of zero or one cell are left alone.
    for (std::size_t i = out.Count(); i-- > 1;) {
        const auto j = static_cast<std::size_t>(_rng.NextInt(static_cast<std::int32_t>(i + 1)));
        std::swap(out[i], out[j]);
    }
    return out;
}

} // namespace Zarvek::Core
