#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <nlohmann/json_fwd.hpp>

#include "bench/server/LoadConnection.h"

namespace Zarvek::Bench {

// One room of the load: two connections on one strand playing random legal games, each move
// sent once the state that allows it has reached both players (and, when the room is paced,
// no sooner than its next slot), with a rematch whenever a game ends. Against the echo server
// the same two connections take turns sending a move and waiting for it to come back. The room
// keeps the move-to-state time of every move completed while the run is measuring. Against the
// echo server's pairs, the two connections pair up and each move reaches both of them, as a
// game's state does, before the other one moves.
class LoadRoom : public std::enable_shared_from_this<LoadRoom> {
public:
    // Which server the room talks to: the game server, the echo baseline sending each move
    // back, or the echo baseline sending each move to both connections of the room.
    enum class Mode { Game, Echo, PairedEcho };

    // Flags the whole run shares.
    struct Control {
        std::atomic<bool> Measuring{false};
        std::atomic<bool> Stopping{false};
    };

    // interval: the time between the room's moves; zero plays as fast as the answers come.
    LoadRoom(boost::asio::io_context& io, boost::asio::ssl::context& tls, std::uint16_t port, Mode mode,
             std::uint64_t seed, std::chrono::nanoseconds interval, const Control& control);

    // ready(true) once the room plays (both players have their start, or both echo
    // connections are open).
    void Start(std::function<void(bool)> ready);
    void Close();

    // Read once the run's threads have stopped.
    const std::vector<std::uint32_t>& LatenciesMicros() const { return _latencies; }
    std::uint64_t Moves() const { return _latencies.size(); }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::string_view StatePrefix = R"({"t":"state",)";

    void OnGameMessage(int player, std::string_view text);
    // The second copy of a state, which both players have now seen.
    void OnState(std::string_view text);
    // Sends the next move for player, at once or at the room's next slot.
    void SendMove(int player);
    void SendMoveNow(int player);
    void OnEcho(int player);
    void OnPairedEcho(int player);

    boost::asio::strand<boost::asio::io_context::executor_type> _strand;
    std::array<std::shared_ptr<LoadConnection>, 2> _players;
    std::uint16_t _port;
    Mode _mode;
    const Control& _control;
    std::uint64_t _seed;
    std::mt19937_64 _random;
    std::function<void(bool)> _ready;
    std::chrono::nanoseconds _interval;
    Clock::time_point _nextAt{};
    boost::asio::steady_timer _pace;

    // The game as the room last saw it.
    std::array<int, 64> _board{};
    std::array<bool, 2> _isX{};
    bool _xToMove = true;
    int _started = 0;
    int _statesSeen = 0;
    int _mover = 0;
    bool _over = false;
    Clock::time_point _sentAt;
    std::vector<std::uint32_t> _latencies;
};

} // namespace Zarvek::Bench
