#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/AxisCapture.h"
#include "core/AxisSelection.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "server/ClientMessage.h"
#include "server/Outcome.h"
#include "server/ResumeToken.h"

namespace Zarvek::Server {

// One room: its code, two seats (the creator's, 0, and the guest's, 1) and the game they
// play. The creator plays X in the first game and the sides swap at every new game; X always
// moves first. The game state is the authoritative one, played through the core's rules: each
// axis strikes the way the mover chose, checked against what the rules offer, or its best
// resolution. A seat outlives its connection while its player may still come back (Away).
// Owned by the RoomManager, which turns the results here into messages.
class Room {
public:
    using Clock = std::chrono::steady_clock;

    // What became of a move: applied, or why not (no game running, not the sender's turn, a
    // cell off the board, a cell already taken, a choice the rules do not offer).
    enum class MoveResult { Applied, NoGame, NotYourTurn, OffBoard, Occupied, BadChoice };
    // What became of a rematch request: a new game, an offer that now stands, or nobody to
    // play against yet.
    enum class RematchResult { Started, Offered, NoOpponent };

    struct Seat {
        Seat(ConnectionId connection, bool extended)
            : Connection(connection), Extended(extended), Token(ResumeToken::Fresh()) {}

        // The live connection; empty while the player is away.
        std::optional<ConnectionId> Connection;
        // The player said hello with the extensions: gets the new messages and may resume.
        bool Extended = false;
        ResumeToken Token;
        Clock::time_point AwayUntil;
    };

    // What an applied move did, for the messages that tell the players; Captures and Selection
    // are filled only when a seat said hello or the mover chose.
    struct PlayedMove {
        Core::Pos At;
        Core::Player By = Core::Player::X;
        Core::AxisCaptureList Captures;
        Core::AxisSelection Selection;
    };

    Room(std::string code, ConnectionId creator, bool extended, std::uint64_t serial);

    const std::string& Code() const { return _code; }
    // Tells this room apart from a later one under the same code.
    std::uint64_t Serial() const { return _serial; }
    bool IsFull() const { return _seats[1].has_value(); }
    // The seat of a live connection, if it sits here.
    std::optional<std::size_t> SeatOf(ConnectionId player) const;
    Seat& SeatAt(std::size_t seat) { return *_seats[seat]; }
    const Seat& SeatAt(std::size_t seat) const { return *_seats[seat]; }
    bool HasSeat(std::size_t seat) const { return _seats[seat].has_value(); }

    // Seats the guest and starts the first game.
    void Join(ConnectionId guest, bool extended);

    // The current game; only valid once the room is full.
    const Core::GameState& Game() const { return *_game; }
    bool HasGame() const { return _game.has_value(); }
    std::int32_t GamesStarted() const { return _gamesStarted; }
    Core::Player SideOf(std::size_t seat) const;

    // Plays r, c for the seat when it is its turn on an empty board cell with a choice the
    // rules offer; anything else changes nothing. Playing ends a standing rematch offer.
    MoveResult Move(std::size_t seat, std::int32_t r, std::int32_t c,
                    std::span<const ClientMessage::Choice> choices, PlayedMove& played);

    // A seat asks for a rematch. It accepts the other seat's standing offer; otherwise a
    // request after a finished game starts the next at once for a seat that is not
    // Extended (as the protocol's first version had it), and stands as an offer in every
    // other case, until the other seat asks too, a move is played or the room ends.
    RematchResult RequestRematch(std::size_t seat);
    // The seat whose rematch offer stands, if any.
    std::optional<std::size_t> OfferBy() const { return _offerBy; }

private:
    void StartGame();
    // The chosen resolutions for a move at at, or nothing when a choice is not on offer.
    std::optional<Core::AxisSelection> CheckChoices(const Core::AxisCaptureList& captures,
                                                    std::span<const ClientMessage::Choice> choices) const;

    std::string _code;
    std::uint64_t _serial;
    std::array<std::optional<Seat>, 2> _seats;
    std::optional<Core::GameState> _game;
    std::int32_t _gamesStarted = 0;
    std::optional<std::size_t> _offerBy;
};

} // namespace Zarvek::Server
