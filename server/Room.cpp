/*
 * Keeps the seats, the turn order and the rematch handshake of one room, and hands accepted moves
 * to the core rules. Move makes its checks before it plays, so a refused move leaves the game and
 * a standing offer as they were. SideOf derives a seat's side from the game counter, so StartGame
 * swaps the sides just by raising it.
 */
#include "server/Room.h"

#include "core/Axis.h"
#include "core/Board.h"

namespace Zarvek::Server {

namespace {

// Whether the choice names the struck line of resolution, its ends given in either order.
bool NamesLine(const ClientMessage::Choice& choice, const Core::CaptureResolution& resolution) {
    const std::span<const Core::Pos> crossed = resolution.Crossed();
    const Core::Pos a(choice.R0, choice.C0);
    const Core::Pos b(choice.R1, choice.C1);
    return (a == crossed.front() && b == crossed.back()) || (b == crossed.front() && a == crossed.back());
}

} // namespace

Room::Room(std::string code, ConnectionId creator, bool extended, std::uint64_t serial)
    : _code(std::move(code)), _serial(serial) {
    // Seat 1 and the game stay empty until Join, which is what IsFull and HasGame report.
    _seats[0].emplace(creator, extended);
}

std::optional<std::size_t> Room::SeatOf(ConnectionId player) const {
    for (std::size_t seat = 0; seat < _seats.size(); ++seat) {
        // An away seat has no connection, so it matches no id.
        if (_seats[seat] && _seats[seat]->Connection == player) {
            return seat;
        }
    }
    return std::nullopt;
}

void Room::Join(ConnectionId guest, bool extended) {
    // This replaces whatever holds seat 1, so the caller must test IsFull first.
    _seats[1].emplace(guest, extended);
    StartGame();
}

Core::Player Room::SideOf(std::size_t seat) const {
    // The creator is X in odd-numbered games (the first one included), O in even ones.
    const bool creatorIsX = _gamesStarted % 2 == 1;
    // In game 2 creatorIsX is false: seat 0 gives true == false, so O, and seat 1 gives false ==
    // false, so X.
    return (seat == 0) == creatorIsX ? Core::Player::X : Core::Player::O;
}

void Room::StartGame() {
    _game.emplace(Core::Player::X);
    ++_gamesStarted;
    // An offer left from the previous game would otherwise turn the next request into an
    // acceptance.
    _offerBy.reset();
}

std::optional<Core::AxisSelection> Room::CheckChoices(const Core::AxisCaptureList& captures,
                                                      std::span<const ClientMessage::Choice> choices) const {
    Core::AxisSelection selection;
    for (const ClientMessage::Choice& choice : choices) {
        const Core::AxisCapture* capture = nullptr;
        for (const Core::AxisCapture& candidate : captures) {
            if (static_cast<std::int32_t>(candidate.Axis()) == choice.Axis) {
                capture = &candidate;
            }
        }
        // Refuses an axis the move does not strike and an axis named twice.
        if (capture == nullptr || selection.Contains(capture->Axis())) {
            return std::nullopt;
        }
        const Core::CaptureResolution* chosen = nullptr;
        for (const Core::CaptureResolution& option : capture->Options()) {
            if (NamesLine(choice, option)) {
                chosen = &option;
            }
        }
        if (chosen == nullptr) {
            return std::nullopt;
        }
        selection.Set(capture->Axis(), *chosen);
    }
    // No choices give an empty selection, which is still a valid result; nullopt is kept for
    // refusals.
    return selection;
}

Room::MoveResult Room::Move(std::size_t seat, std::int32_t r, std::int32_t c,
                            std::span<const ClientMessage::Choice> choices, PlayedMove& played) {
    if (!_game || _game->IsOver()) {
        return MoveResult::NoGame;
    }
    if (_game->Current() != SideOf(seat)) {
        return MoveResult::NotYourTurn;
    }
    // The bounds test comes before IsEmpty, so that only cells on the board are looked up.
    if (!Core::Board::InBounds(r, c)) {
        return MoveResult::OffBoard;
    }
    if (!_game->Board().IsEmpty(r, c)) {
        return MoveResult::Occupied;
    }
    const Core::Pos at(r, c);
    // Filled before the choices are checked, so the caller may use played only when the result is
    // Applied.
    played.At = at;
    played.By = _game->Current();
    // The rules run under the server's one lock: the captures are looked for beforehand only
    // when a choice must be checked or a player wants to hear what the move struck.
    const bool reported = SeatAt(0).Extended || SeatAt(1).Extended;
    if (choices.empty() && !reported) {
        _game->Play(at);
    } else {
        // Preview has to run before Play, while the board is still as the mover saw it.
        played.Captures = _game->Preview(at);
        std::optional<Core::AxisSelection> selection = CheckChoices(played.Captures, choices);
        if (!selection) {
            return MoveResult::BadChoice;
        }
        played.Selection = *selection;
        _game->Play(at, *selection);
    }
    _offerBy.reset();
    return MoveResult::Applied;
}

Room::RematchResult Room::RequestRematch(std::size_t seat) {
    if (!_game) {
        return RematchResult::NoOpponent;
    }
    // The other seat's offer makes this request an acceptance, even in the middle of a game. An
    // Extended seat that asks twice just keeps its own offer standing.
    const bool accepts = _offerBy && *_offerBy != seat;
    if (accepts || (_game->IsOver() && !SeatAt(seat).Extended)) {
        StartGame();
        return RematchResult::Started;
    }
    _offerBy = seat;
    return RematchResult::Offered;
}

} // namespace Zarvek::Server
