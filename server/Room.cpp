#include "server/Room.h"

#include "core/Board.h"
#include "core/PlayerExtensions.h"

namespace Zarvek::Server {

Room::Room(std::string code, ConnectionId creator) : _code(std::move(code)), _creator(creator) {}

std::optional<ConnectionId> Room::Opponent(ConnectionId player) const {
    if (player == _creator) {
        return _guest;
    }
    return _creator;
}

void Room::Join(ConnectionId guest) {
    _guest = guest;
    StartGame();
}

Core::Player Room::SideOf(ConnectionId player) const {
    // The creator is X in odd-numbered games (the first one included), O in even ones.
    const bool creatorIsX = _gamesStarted % 2 == 1;
    const bool isCreator = player == _creator;
    return isCreator == creatorIsX ? Core::Player::X : Core::Player::O;
}

void Room::StartGame() {
    _game.emplace(Core::Player::X);
    ++_gamesStarted;
    _rematchAsked = {};
}

Room::MoveResult Room::Move(ConnectionId player, std::int32_t r, std::int32_t c) {
    if (!_game || _game->IsOver()) {
        return MoveResult::NoGame;
    }
    if (_game->Current() != SideOf(player)) {
        return MoveResult::NotYourTurn;
    }
    if (!Core::Board::InBounds(r, c)) {
        return MoveResult::OffBoard;
    }
    if (!_game->Board().IsEmpty(r, c)) {
        return MoveResult::Occupied;
    }
    _game->Play(Core::Pos(r, c));
    return MoveResult::Applied;
}

Room::RematchResult Room::RequestRematch(ConnectionId player) {
    if (!_game) {
        return RematchResult::NoOpponent;
    }
    if (!_game->IsOver()) {
        _rematchAsked[SeatOf(player)] = true;
        if (!(_rematchAsked[0] && _rematchAsked[1])) {
            return RematchResult::Waiting;
        }
    }
    StartGame();
    return RematchResult::Started;
}

} // namespace Zarvek::Server
