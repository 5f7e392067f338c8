/*
 * Carries a match from move to move: Play checks the cell, asks the rules for its captures,
 * applies them to the board, credits the points and hands over the turn. FromSnapshot starts from
 * a given board instead and takes the turn and scores as they are passed.
 */
#include "core/GameState.h"

#include <stdexcept>
#include <string>

#include "core/InvalidOperationError.h"
#include "core/PlayerExtensions.h"
#include "core/Rules.h"

namespace Zarvek::Core {

GameState::GameState(Player first) : _current(first) {}

GameState::GameState(const Core::Board& board, Player current, ScoreSet scores)
    : _board(board), _current(current), _scores(scores) {}

std::optional<Player> GameState::Winner() const {
    // The sign of Leader names the side ahead: above zero X, below zero O, zero a tie.
    if (!IsOver() || _scores.Leader() == 0) {
        return std::nullopt;
    }
    return _scores.Leader() > 0 ? Player::X : Player::O;
}

AxisCaptureList GameState::Preview(Pos at) const {
    return Rules::FindCaptures(_board, _current, at);
}

std::int32_t GameState::Play(Pos at, const AxisSelection& selection) {
    // The bounds test comes first because IsEmpty throws std::out_of_range off the board; this way
    // both cases raise the same error.
    if (!Core::Board::InBounds(at) || !_board.IsEmpty(at)) {
        throw InvalidOperationError("Illegal move at " + at.ToString() +
                                    ": cell must be empty and in bounds.");
    }
    const AxisCaptureList captures = Rules::FindCaptures(_board, _current, at);
    const std::int32_t points = Rules::Apply(_board, _current, at, captures, selection);
    // Credited before the turn passes, while _current still names the mover.
    _scores = _scores.With(_current, points);
    _current = PlayerExtensions::Other(_current);
    return points;
}

GameState GameState::FromSnapshot(std::span<const std::int32_t> flat, Player current, std::int32_t scoreX,
                                  std::int32_t scoreO) {
    if (flat.size() < static_cast<std::size_t>(Core::Board::CellCount)) {
        throw std::out_of_range("A board snapshot needs 64 cells, got " + std::to_string(flat.size()) + ".");
    }
    Core::Board board;
    for (std::int32_t r = 0; r < Core::Board::Size; ++r) {
        for (std::int32_t c = 0; c < Core::Board::Size; ++c) {
            // Cell (2, 3) comes from flat[19], as 2 * 8 + 3.
            board.Set(r, c, flat[static_cast<std::size_t>(r * Core::Board::Size + c)]);
        }
    }
    return GameState(board, current, ScoreSet(scoreX, scoreO));
}

} // namespace Zarvek::Core
