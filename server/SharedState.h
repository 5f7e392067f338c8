#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/Metrics.h"
#include "server/Outcome.h"
#include "server/Peer.h"
#include "server/RoomManager.h"
#include "server/ServerLog.h"

namespace Zarvek::Server {

// The state every session shares: the room manager, the live connections by number and the
// connection cap. Sessions on any thread call in with their messages and departures; one lock
// serialises the room logic, and the texts it produces are queued on the receiving sessions
// while the lock is held, so every connection sees events in the order the rooms made them.
class SharedState {
public:
    SharedState(RoomManager::Limits limits, std::uint64_t seed, std::size_t maxConnections, ServerLog& log);

    // A number for a new connection, or nothing when the server is at its connection cap.
    std::optional<ConnectionId> Admit();
    // The connection's session, once it exists (before that, nothing can be sent to it).
    void Attach(ConnectionId id, std::weak_ptr<Peer> peer);
    void Receive(ConnectionId from, std::string_view text);
    // The connection is gone; safe to call more than once.
    void Leave(ConnectionId who);

    std::size_t ConnectionCount() const;
    // From now on departures are not turned into messages: the server is going down.
    void Stop() { _stopping = true; }
    ServerLog& Log() { return _log; }
    Metrics& Stats() { return _metrics; }
    // Connections and rooms for the metrics endpoint.
    Metrics::Snapshot Snapshot() const;

private:
    // Queues the outcome's texts and drops on the sessions; must run under the lock. The
    // sessions touched are kept alive in touched until the caller has released the lock, so a
    // session can never be destroyed (and call back in) while the lock is held.
    void Carry(Outcome& outcome, std::vector<std::shared_ptr<Peer>>& touched);
    // Writes the outcome's log lines and counts what it did.
    void WriteLog(const Outcome& outcome);

    mutable std::mutex _mutex;
    RoomManager _rooms;
    std::unordered_map<ConnectionId, std::weak_ptr<Peer>> _peers;
    ConnectionId _nextId = 1;
    std::size_t _maxConnections;
    std::atomic<bool> _stopping{false};
    ServerLog& _log;
    Metrics _metrics;
};

} // namespace Zarvek::Server
