#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/Metrics.h"
#include "server/Outcome.h"
#include "server/Peer.h"
#include "server/RoomManager.h"
#include "server/ServerLog.h"

namespace Zarvek::Server {

// The state every session shares: the room manager, the live connections by number, the
// connection caps (in all and per client address) and the tally of refused connections. Sessions
// on any thread call in with their messages and departures; one lock serialises the room logic,
// and the texts it produces are queued on the receiving sessions while the lock is held, so
// every connection sees events in the order the rooms made them.
class SharedState {
public:
    // Why a connection was refused, for the log's tally.
    enum class Refusal { ServerFull, AddressFull, NoDescriptors };

    SharedState(RoomManager::Limits limits, std::size_t maxConnections, std::size_t maxPerAddress,
                ServerLog& log);

    // A number for a new connection from the client address (see AddressKey), or nothing when
    // the server or that address is at its connection cap (the refusal is tallied).
    std::optional<ConnectionId> Admit(const std::string& address);
    // The connection's session, once it exists (before that, nothing can be sent to it).
    void Attach(ConnectionId id, std::weak_ptr<Peer> peer);
    void Receive(ConnectionId from, std::string_view text);
    // The connection is gone; safe to call more than once.
    void Leave(ConnectionId who);
    // Runs the room logic's deadlines and, once per interval, logs the refusals tallied since.
    void Tick();
    void Refused(Refusal why);

    std::size_t ConnectionCount() const;
    // Sessions that still exist, closing ones included (a stopping server waits for them).
    void SessionStarted() { ++_sessions; }
    void SessionEnded() { --_sessions; }
    std::size_t SessionCount() const { return _sessions; }
    // The server is going down: departures are no longer turned into messages, every player is
    // told and every connection closed with "going away".
    void Stop();
    bool Stopping() const { return _stopping; }
    ServerLog& Log() { return _log; }
    Metrics& Stats() { return _metrics; }
    // Connections and rooms for the metrics endpoint.
    Metrics::Snapshot Snapshot() const;

    // The key the per-address limits count under: the IPv4 address, or an IPv6 address's /64
    // (one subscriber's network); an IPv4 address mapped into IPv6 counts as IPv4.
    static std::string AddressKey(std::string_view address);

private:
    struct Connection {
        std::weak_ptr<Peer> Session;
        std::string Address;
    };

    // Queues the outcome's texts and drops on the sessions; must run under the lock. The
    // sessions touched are kept alive in touched until the caller has released the lock, so a
    // session can never be destroyed (and call back in) while the lock is held.
    void Carry(Outcome& outcome, std::vector<std::shared_ptr<Peer>>& touched);
    // Writes the outcome's log lines and counts what it did.
    void WriteLog(const Outcome& outcome);
    void LogRefusals(std::chrono::steady_clock::time_point now);

    mutable std::mutex _mutex;
    RoomManager _rooms;
    std::unordered_map<ConnectionId, Connection> _peers;
    std::unordered_map<std::string, std::size_t> _perAddress;
    ConnectionId _nextId = 1;
    std::size_t _maxConnections;
    std::size_t _maxPerAddress;
    std::atomic<bool> _stopping{false};
    std::atomic<std::size_t> _sessions{0};
    std::array<std::atomic<std::uint64_t>, 3> _refused{};
    std::chrono::steady_clock::time_point _nextRefusalLog{};
    ServerLog& _log;
    Metrics _metrics;
};

} // namespace Zarvek::Server
