#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/GameState.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "server/Outcome.h"

namespace Zarvek::Server {

// One room: its code, the creator and (once joined) the guest, and the game they play. The
// creator plays X in the first game and the sides swap at every rematch; X always moves
// first. The game state is the authoritative one, played through the core's rules with the
// best resolution on every axis. Owned by the RoomManager, which turns the results here into
// messages.
class Room {
public:
    // What became of a move: applied, or why not (no game running, not the sender's turn, a
    // cell off the board, a cell already taken).
    enum class MoveResult { Applied, NoGame, NotYourTurn, OffBoard, Occupied };
    // What became of a rematch request: a new game, a wait for the other player, or nobody to
    // play against yet.
    enum class RematchResult { Started, Waiting, NoOpponent };

    Room(std::string code, ConnectionId creator);

    const std::string& Code() const { return _code; }
    bool IsFull() const { return _guest.has_value(); }
    ConnectionId Creator() const { return _creator; }
    std::optional<ConnectionId> Guest() const { return _guest; }
    // The other player of the room, if there is one.
    std::optional<ConnectionId> Opponent(ConnectionId player) const;

    // Seats the guest and starts the first game.
    void Join(ConnectionId guest);

    // The current game; only valid once the room is full.
    const Core::GameState& Game() const { return *_game; }
    bool HasGame() const { return _game.has_value(); }
    std::int32_t GamesStarted() const { return _gamesStarted; }
    Core::Player SideOf(ConnectionId player) const;

    // Plays r, c for player when it is their turn on an empty board cell; anything else
    // changes nothing.
    MoveResult Move(ConnectionId player, std::int32_t r, std::int32_t c);

    // After a finished game one request starts the next; during a game both players must ask.
    RematchResult RequestRematch(ConnectionId player);

private:
    void StartGame();
    std::size_t SeatOf(ConnectionId player) const { return player == _creator ? 0 : 1; }

    std::string _code;
    ConnectionId _creator;
    std::optional<ConnectionId> _guest;
    std::optional<Core::GameState> _game;
    std::int32_t _gamesStarted = 0;
    // Rematch requests for the running game, by seat (creator 0, guest 1).
    std::array<bool, 2> _rematchAsked{};
};

} // namespace Zarvek::Server
