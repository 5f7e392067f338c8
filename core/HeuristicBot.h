#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/Board.h"
#include "core/BotMove.h"
#include "core/Difficulty.h"
#include "core/FixedList.h"
#include "core/GameState.h"
#include "core/IBot.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "core/SeededRandom.h"

namespace Zarvek::Core {

// The built-in opponent of a local match, created by the match controller per series of
// matches against the computer. It looks at most one reply ahead and measures everything with
// the rules' own Evaluate; ties go to the earlier cell of a random shuffle. Whatever the level,
// it strikes the best resolution of every axis and reports the move's immediate gain.
// The order of random draws is part of its behaviour: with a seed, a game replays exactly.
class HeuristicBot final : public IBot {
public:
    explicit HeuristicBot(Difficulty difficulty, std::optional<std::uint32_t> seed = std::nullopt);

    BotMove Choose(const GameState& state) override;

private:
    using CellList = FixedList<Pos, Board::CellCount>;

    // Seven times in ten a uniformly random empty cell, otherwise BestImmediate.
    BotMove ChooseEasy(const GameState& state, std::span<const Pos> empties);
    // The highest immediate gain; the first in shuffled order among equals.
    BotMove BestImmediate(const GameState& state, std::span<const Pos> empties);
    // Gain, minus 0.9 of the opponent's best reply, plus a quarter of the clustering bonus.
    BotMove ChooseHard(const GameState& state, std::span<const Pos> empties);
    // The most the side to move could score with one move, 0 when nothing captures.
    static std::int32_t BestImmediateGain(const GameState& state);
    // The most cells, 1 to 4, of a 2 x 2 square around at that are at itself or hold player's
    // active piece.
    static double BlockBonus(const Board& board, Player player, Pos at);
    // A Fisher-Yates shuffle from the end: n - 1 draws, none for one cell or fewer.
    CellList Shuffled(std::span<const Pos> cells);

    Difficulty _difficulty;
    SeededRandom _rng;
};

} // namespace Zarvek::Core
