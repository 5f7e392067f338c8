#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace Zarvek::Server {

// The server's counters for operators, rendered in the Prometheus text format by the metrics
// endpoint. Sessions and the shared state count from any thread; the gauges (connections,
// rooms, the Redis link) are read at scrape time and handed in as a Snapshot.
class Metrics {
public:
    // Why the server closed a connection itself.
    enum class Drop : std::size_t {
        Flood,        // more messages than the rate and burst allow
        FellBehind,   // its send queue overflowed
        TooLarge,     // a message over the size limit
        Idle,         // silent past the idle timeout
        RoomLogic,    // the room logic asked for it (too many failed joins, a seat taken over)
        ConnectionCap // refused at accept: the server is at its connection cap
    };
    // Where a new connection failed before it could play.
    enum class Handshake : std::size_t { ProxyHeader, Tls, Upgrade, WrongPath, WebSocket };

    // Where the cluster's directory said a looked-up room or token was.
    enum class Lookup : std::size_t { Here, Elsewhere, Nowhere, Unavailable };

    // What the scrape reads from the running server.
    struct Snapshot {
        std::size_t Connections = 0;
        std::size_t RoomsWaiting = 0;
        std::size_t RoomsRunning = 0;
        bool RedisConfigured = false;
        bool RedisConnected = false;
        std::uint64_t RedisReconnects = 0;
        // Connections relayed from here to their room's node, and relayed here from others.
        std::size_t RelayedOut = 0;
        std::size_t RelayedIn = 0;
    };

    void CountDrop(Drop reason) { _drops[static_cast<std::size_t>(reason)].fetch_add(1, Relaxed); }
    void CountHandshakeFailure(Handshake stage) {
        _handshakes[static_cast<std::size_t>(stage)].fetch_add(1, Relaxed);
    }
    void CountLookup(Lookup result) { _lookups[static_cast<std::size_t>(result)].fetch_add(1, Relaxed); }
    // A relay envelope from Redis that was malformed, or claimed to come from this node.
    void CountRelayRejected() { _relayRejected.fetch_add(1, Relaxed); }
    void CountMoves(std::uint64_t applied) { _moves.fetch_add(applied, Relaxed); }
    // reason: a short label for the "err" answer the server sent instead of acting.
    void CountRefusal(std::string_view reason);

    // Records the move counter now; the moves-per-second gauge is the rate over the samples of
    // the last RateWindow. The endpoint calls it once a second.
    void Sample(std::chrono::steady_clock::time_point now);
    double MovesPerSecond() const;

    std::string Render(const Snapshot& snapshot) const;

    static constexpr auto RateWindow = std::chrono::seconds(10);

private:
    static constexpr auto Relaxed = std::memory_order_relaxed;
    static constexpr std::size_t DropKinds = 6;
    static constexpr std::size_t HandshakeKinds = 5;
    static constexpr std::size_t LookupKinds = 4;

    static std::string_view Name(Drop reason);
    static std::string_view Name(Handshake stage);
    static std::string_view Name(Lookup result);

    std::array<std::atomic<std::uint64_t>, DropKinds> _drops{};
    std::array<std::atomic<std::uint64_t>, HandshakeKinds> _handshakes{};
    std::array<std::atomic<std::uint64_t>, LookupKinds> _lookups{};
    std::atomic<std::uint64_t> _relayRejected{0};
    std::atomic<std::uint64_t> _moves{0};

    mutable std::mutex _mutex;
    std::map<std::string, std::uint64_t, std::less<>> _refusals;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> _samples;
};

} // namespace Zarvek::Server
