/*
 * Plays one room's two connections against a server and records how long moves take to come back.
 * Start opens the connections and sets up the game or the pair; from then on the arriving answers
 * trigger the next SendMove, so no loop drives the room and one move is under way at a time. The
 * message handlers and the pacing timer work on the room's strand, so the board, counters and
 * latencies need no lock. Setting Stopping in the shared Control ends the cycle.
 */
#include "bench/server/LoadRoom.h"

#include <nlohmann/json.hpp>

#include "bench/server/EchoServer.h"

namespace Zarvek::Bench {

namespace net = boost::asio;

LoadRoom::LoadRoom(net::io_context& io, net::ssl::context& tls, std::uint16_t port, Mode mode,
                   std::uint64_t seed, std::chrono::nanoseconds interval, const Control& control)
    : _strand(net::make_strand(io)), _port(port), _mode(mode), _control(control), _seed(seed), _random(seed),
      _interval(interval), _pace(_strand) {
    _players[0] = std::make_shared<LoadConnection>(_strand, tls);
    _players[1] = std::make_shared<LoadConnection>(_strand, tls);
    _latencies.reserve(4096);
}

void LoadRoom::Start(std::function<void(bool)> ready) {
    _ready = std::move(ready);
    auto self = shared_from_this();
    // Makes the handler for one player. It holds the room, which holds the connection that keeps
    // the handler, so the room can be freed only after the connection's Close has dropped it.
    const auto onMessage = [self](int player) {
        return [self, player](std::string_view text) {
            switch (self->_mode) {
            case Mode::Game:
                return self->OnGameMessage(player, text);
            case Mode::Echo:
                return self->OnEcho(player);
            case Mode::PairedEcho:
                return self->OnPairedEcho(player);
            }
        };
    };
    net::dispatch(_strand, [self, onMessage] {
        self->_players[0]->Connect(
            self->_port,
            [self, onMessage](bool ok) {
                if (!ok) {
                    return self->_ready(false);
                }
                // The second connection can join only with the code the server returns, so
                // OnGameMessage opens it on "created".
                if (self->_mode == Mode::Game) {
                    self->_players[0]->Send(R"({"t":"create"})");
                    return;
                }
                self->_players[1]->Connect(
                    self->_port,
                    [self](bool second) {
                        if (second && self->_mode == Mode::PairedEcho) {
                            // Both connections send the same text, and the seed sets it apart from
                            // other rooms, as LoadRun gives each its own. OnPairedEcho calls ready
                            // once both greetings are back.
                            const std::string greeting =
                                std::string(EchoServer::PairGreeting) + std::to_string(self->_seed);
                            self->_players[0]->Send(greeting);
                            self->_players[1]->Send(greeting);
                            return;
                        }
                        self->_ready(second);
                        if (second) {
                            self->SendMove(0);
                        }
                    },
                    onMessage(1));
            },
            onMessage(0));
    });
}

void LoadRoom::Close() {
    net::post(_strand, [self = shared_from_this()] { self->_pace.cancel(); });
    _players[0]->Close();
    _players[1]->Close();
}

void LoadRoom::OnGameMessage(int player, std::string_view text) {
    // Both players get every state, but only the second copy is read, and only for whose turn
    // it is and whether the game is over: the load generator runs out of time before the server
    // does, so what it spends per move caps the figures. The room keeps its own board, since
    // only its own moves fill it.
    if (text.starts_with(StatePrefix)) {
        // _xToMove still names the side that just moved, because OnState changes it only after the
        // second copy.
        if (_isX[static_cast<std::size_t>(player)] == _xToMove && _control.Measuring) {
            // The mover's own copy: the move is complete for it.
            _latencies.push_back(static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - _sentAt).count()));
        }
        if (++_statesSeen < 2) {
            return;
        }
        _statesSeen = 0;
        return OnState(text);
    }
    // With false as the last argument, malformed text gives a discarded value instead of an
    // exception; that is no object, so type stays empty and the message is ignored.
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    const std::string type = message.is_object() ? message.value("t", "") : "";
    if (type == "created") {
        const std::string code = message.value("code", "");
        auto self = shared_from_this();
        _players[1]->Connect(
            _port,
            [self, code](bool ok) {
                if (!ok) {
                    return self->_ready(false);
                }
                self->_players[1]->Send(R"({"t":"join","code":")" + code + "\"}");
            },
            [self](std::string_view t) { self->OnGameMessage(1, t); });
        return;
    }
    if (type == "start") {
        _isX[static_cast<std::size_t>(player)] = message.value("you", "") == "X";
        _board.fill(0);
        _xToMove = true;
        _over = false;
        // Each player gets its own start, and only after both are the two sides known. A rematch
        // comes through here too, with _ready already empty, so only the first game reports.
        if (++_started == 2) {
            _started = 0;
            if (_ready) {
                _ready(true);
                _ready = nullptr;
            }
            SendMove(_isX[0] ? 0 : 1);
        }
        return;
    }
}

void LoadRoom::OnState(std::string_view text) {
    // The server writes these two fields in this form; a state without them stops the room.
    static constexpr std::string_view Cur = R"("cur":")";
    static constexpr std::string_view Over = R"("over":)";
    const std::size_t cur = text.find(Cur);
    const std::size_t over = text.find(Over);
    if (cur == std::string_view::npos || over == std::string_view::npos || cur + Cur.size() >= text.size() ||
        over + Over.size() >= text.size()) {
        return;
    }
    _xToMove = text[cur + Cur.size()] == 'X';
    _over = text[over + Over.size()] == 't';
    if (_control.Stopping) {
        return;
    }
    if (_over) {
        _players[0]->Send(R"({"t":"rematch"})");
        return;
    }
    // If player 0 has O (false) and X is to move (true), the two differ and player 1 moves.
    SendMove(_isX[0] == _xToMove ? 0 : 1);
}

void LoadRoom::SendMove(int player) {
    if (_interval.count() == 0) {
        return SendMoveNow(player);
    }
    const Clock::time_point now = Clock::now();
    if (_nextAt == Clock::time_point{}) {
        // A random phase, so that the rooms' slots spread evenly instead of coming in waves.
        _nextAt = now + std::chrono::nanoseconds(
                            std::uniform_int_distribution<std::int64_t>(0, _interval.count())(_random));
    }
    // The next slot counts from this move's own time, so a late room doesn't catch up in a burst.
    // With a 50 ms interval, a slot at 100 ms and a state arriving at 130 ms, the move goes at
    // once and the next slot is 180 ms.
    const Clock::time_point at = std::max(now, _nextAt);
    _nextAt = at + _interval;
    if (at <= now) {
        return SendMoveNow(player);
    }
    _pace.expires_at(at);
    _pace.async_wait([self = shared_from_this(), player](boost::system::error_code ec) {
        // A cancelled wait ends with an error; the Stopping check covers one that ran out normally
        // after the run began to end.
        if (!ec && !self->_control.Stopping) {
            self->SendMoveNow(player);
        }
    });
}

void LoadRoom::SendMoveNow(int player) {
    std::vector<int> empty;
    empty.reserve(64);
    for (int i = 0; i < 64; ++i) {
        if (_board[static_cast<std::size_t>(i)] == 0) {
            empty.push_back(i);
        }
    }
    // The echo modes get no start message to clear the board, so it is cleared here after 64
    // moves; the repeated call then finds every cell empty and goes no deeper.
    if (empty.empty()) {
        _board.fill(0);
        return SendMoveNow(player);
    }
    const int at = empty[std::uniform_int_distribution<std::size_t>(0, empty.size() - 1)(_random)];
    _board[static_cast<std::size_t>(at)] = 1;
    // Taken before Send, so any wait in the connection's queue counts towards the latency.
    _sentAt = Clock::now();
    _mover = player;
    _players[static_cast<std::size_t>(player)]->Send(R"({"t":"move","r":)" + std::to_string(at / 8) +
                                                     R"(,"c":)" + std::to_string(at % 8) + "}");
}

void LoadRoom::OnEcho(int player) {
    if (_control.Measuring) {
        _latencies.push_back(static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - _sentAt).count()));
    }
    if (_control.Stopping) {
        return;
    }
    SendMove(1 - player);
}

void LoadRoom::OnPairedEcho(int player) {
    if (_ready) {
        // The greetings: once both are back, the pair is made.
        if (++_statesSeen == 2) {
            _statesSeen = 0;
            _ready(true);
            _ready = nullptr;
            SendMove(0);
        }
        return;
    }
    // Only the mover's copy is timed, while the next move waits for both copies, whichever comes
    // first.
    if (player == _mover && _control.Measuring) {
        _latencies.push_back(static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - _sentAt).count()));
    }
    if (++_statesSeen < 2) {
        return;
    }
    _statesSeen = 0;
    if (!_control.Stopping) {
        SendMove(1 - _mover);
    }
}

} // namespace Zarvek::Bench
