#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/AxisCapture.h"
#include "core/AxisSelection.h"
#include "core/Board.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "core/ScoreSet.h"

namespace Zarvek::Core {

// The state of one match: the board, the side to move and the scores; there is no history.
// Owned by the match controller and replaced by each new match or server snapshot; the bot
// explores only clones of it. Play checks a move, strikes through the rules, scores and passes
// the turn; every match ends after exactly 64 moves because struck pieces keep their cells.
// Not copyable by accident: Clone makes the deep copy explicit, moving is allowed.
class GameState {
public:
    explicit GameState(Player first);

    GameState(GameState&&) noexcept = default;
    GameState& operator=(GameState&&) noexcept = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    const Core::Board& Board() const { return _board; }
    Player Current() const { return _current; }
    const ScoreSet& Scores() const { return _scores; }

    // The board has no empty cell.
    bool IsOver() const { return !_board.HasEmpty(); }
    bool IsDraw() const { return IsOver() && _scores.Leader() == 0; }
    // The side with more points once the match is over; absent before the end and on a draw.
    std::optional<Player> Winner() const;
    std::int32_t ScoreOf(Player p) const { return _scores[p]; }

    // The captures the side to move would make at at: exactly the list Play uses for the same
    // cell on this state. Neither checks nor changes anything.
    AxisCaptureList Preview(Pos at) const;

    // Plays at for the side to move and returns the points scored. Axes without an entry in
    // selection strike their best resolution. Throws InvalidOperationError, changing nothing,
    // when at is off the board or not empty.
    std::int32_t Play(Pos at, const AxisSelection& selection = {});

    GameState Clone() const { return GameState(_board, _current, _scores); }

    // A state over a server's row-major 64-cell board, copied verbatim in the cell encoding.
    // Throws std::out_of_range when flat holds fewer than 64 values; values past 64 are ignored.
    static GameState FromSnapshot(std::span<const std::int32_t> flat, Player current, std::int32_t scoreX,
                                  std::int32_t scoreO);

private:
    GameState(const Core::Board& board, Player current, ScoreSet scores);

    Core::Board _board;
    Player _current;
    ScoreSet _scores;
};

} // namespace Zarvek::Core
