#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "server/Metrics.h"
#include "server/Outcome.h"
#include "server/Peer.h"
#include "server/RoomManager.h"
#include "server/ServerLog.h"
#include "server/cluster/ClusterNode.h"
#include "server/cluster/RelayEnvelope.h"

namespace Zarvek::Server {

class RemotePeer;

// The state every session shares: the room manager, the live connections by number, the
// connection caps (in all and per client address) and the tally of refused connections. Sessions
// on any thread call in with their messages and departures; one lock serialises the room logic,
// and the texts it produces are queued on the receiving sessions while the lock is held, so
// every connection sees events in the order the rooms made them. Moves, most of the traffic,
// take that lock shared and the lock of their room besides: moves of different rooms run at
// once, anything else still runs alone.
//
// On a node of a cluster (a ClusterNode is joined) it also routes: a create reserves its code
// in the directory first; a join or resume for a room this node does not hold is looked up
// there, the connection's later messages held in order meanwhile; a connection whose room is
// on another node is relayed there as it is (this node only carries texts both ways), and a
// connection relayed here from another node is a virtual one (a RemotePeer) that the room
// logic treats like any other. Once a relayed player sits in no room any more, the home node
// releases the connection and this node handles it again. Sections: connections; the cluster
// directory's answers; relay envelopes.
class SharedState {
public:
    // Why a connection was refused, for the log's tally.
    enum class Refusal { ServerFull, AddressFull, NoDescriptors };

    SharedState(RoomManager::Limits limits, std::size_t maxConnections, std::size_t maxPerAddress,
                ServerLog& log);

    // Makes this a node of the cluster; before any connection is admitted.
    void JoinCluster(std::shared_ptr<ClusterNode> cluster) { _cluster = std::move(cluster); }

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
    // The most connections open at once since the last call (or the start).
    std::size_t TakePeakConnections();
    // Hands back the room that the hash tables grew for their peak: a table's buckets never
    // shrink by themselves, and after a burst they would keep pages resident that have
    // nothing else on them.
    void ShrinkTables();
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

    // Section: the cluster directory's answers (ClusterNode calls them on its io_context).
    void Reserved(ConnectionId id, const std::string& code, ClusterNode::Reservation result);
    void LookedUp(ConnectionId id, ClusterNode::Found found, const std::string& node);
    void Opened(ConnectionId id, const std::string& node, ClusterNode::Found found);
    // The node is gone: players relayed there hear their opponent left, players relayed from
    // there are departures.
    void NodeGone(const std::string& node);
    // Redis is out of reach: every relayed connection ends (players relayed from here lose
    // their connection and may resume once it is back); local rooms go on.
    void ClusterDown();
    // Room codes and token lookup keys this node holds, to register them again.
    std::pair<std::vector<std::string>, std::vector<std::string>> DirectoryEntries() const;
    // The nodes relayed connections lead to or come from.
    std::vector<std::string> PeerNodes() const;

    // Section: relay envelopes from other nodes.
    void FromNode(RelayEnvelope envelope);

    // The key the per-address limits count under: the IPv4 address, or an IPv6 address's /64
    // (one subscriber's network); an IPv4 address mapped into IPv6 counts as IPv4.
    static std::string AddressKey(std::string_view address);

private:
    // How a connection's messages are handled: here; held while the directory is asked;
    // held while the home node is told of it; relayed to the home node; released by the home
    // node but waiting for the messages it hands back; or (Virtual) relayed here from another
    // node.
    enum class Path { Local, Waiting, Opening, Relayed, Draining, Virtual };

    // What a node of a cluster keeps of one connection besides what every server does.
    struct Routing {
        Path Way = Path::Local;
        // Messages that came while the connection waited, in order; and those the home node
        // handed back after its release.
        std::deque<std::string> Held;
        std::deque<std::string> Bounced;
        // The other node: the home node of a relayed connection, the guest's node of a
        // virtual one; and the connection's number there (virtual ones).
        std::string Node;
        std::uint64_t Remote = 0;
        // Messages relayed so far (relayed connections).
        std::uint64_t Sent = 0;
        // The home node last told the player that a rematch offer stands (relayed connections),
        // so a player whose home node goes hears the offer end before the opponent leaves, as
        // the room logic tells a local player.
        bool OfferStands = false;
        // The join, resume or create that waits for the directory's answer.
        std::string Asking;
        // The protocol version of the player's last hello, for the home node.
        std::int32_t Hello = 0;
        int CreateAttempts = 0;
        // A virtual connection's peer, owned here (nothing else holds it).
        std::shared_ptr<RemotePeer> Virtual;
    };

    struct Connection {
        std::weak_ptr<Peer> Session;
        std::string Address;
        // Made on first use, so a lone server's connections carry none of it.
        std::unique_ptr<Routing> Routed;

        Path Way() const { return Routed ? Routed->Way : Path::Local; }
        Routing& Routes() {
            if (!Routed) {
                Routed = std::make_unique<Routing>();
            }
            return *Routed;
        }
    };

    // The peers handed letters while the lock was held, declared before the lock in each
    // caller: they are kept alive until the lock has been released, so a session can never be
    // destroyed (and call back in) while it is held, and those that asked for it are woken
    // then, outside the lock.
    class Touched {
    public:
        Touched() = default;
        Touched(const Touched&) = delete;
        Touched& operator=(const Touched&) = delete;
        ~Touched() {
            for (const auto& [peer, wake] : _peers) {
                if (wake) {
                    peer->Wake();
                }
            }
        }

        void Hand(std::shared_ptr<Peer> peer, Peer::Letter letter) {
            const bool wake = peer->Hand(std::move(letter));
            _peers.emplace_back(std::move(peer), wake);
        }

    private:
        // A move reaches two players: room for them, and a few more, without an allocation.
        boost::container::small_vector<std::pair<std::shared_ptr<Peer>, bool>, 4> _peers;
    };

    // Hands the outcome's texts and drops to the sessions; must run under the lock.
    void Carry(Outcome& outcome, Touched& touched);
    // Writes the outcome's log lines and counts what it did.
    void WriteLog(const Outcome& outcome);
    void LogRefusals(std::chrono::steady_clock::time_point now);

    // Connections to this node's own clients: every peer but those relayed from other nodes.
    // Under the lock.
    std::size_t LocalConnections() const { return _peers.size() - _remote.size(); }

    // A move of a lone server's connection, under the shared lock and its room's lock.
    void ReceiveMove(ConnectionId from, const std::optional<ClientMessage>& move);

    // Handles one message of a local connection on a node of a cluster: starts a reservation
    // or a lookup when it needs one, hands it to the room logic otherwise.
    void Route(ConnectionId from, Connection& connection, std::string_view text,
               const std::optional<ClientMessage>& message, Outcome& out);
    // The join or resume a connection asked for is answered on this node after all: no other
    // node holds the room, or the directory cannot say (the player hears that Redis is away).
    void AnswerHere(ConnectionId id, Routing& route, ClusterNode::Found found, Outcome& out);
    // Handles the held messages of a connection that is local again, until one waits.
    void Replay(ConnectionId from, Connection& connection, Outcome& out);
    // Sends one message of a relayed connection to its home node.
    void Relay(ConnectionId from, Connection& connection, std::string text);
    // A relayed connection is handled here again.
    void TakeBack(ConnectionId id, Connection& connection, Outcome& out);
    // A virtual connection that sits in no room any more is released to its node.
    void Settle(const Outcome& outcome, std::optional<ConnectionId> sender);
    void EndVirtual(ConnectionId id, Outcome& out);
    // Follows what the home node tells a relayed player about rematch offers.
    static void TrackOffer(Routing& route, std::string_view text);
    void Unavailable(ConnectionId to, Outcome& out);
    // The connection if it is relayed to node (an answer from any other node is refused).
    Connection* RelayedTo(ConnectionId id, const std::string& node);

    mutable std::shared_mutex _mutex;
    // The locks a move takes for its room (by the room's serial) besides the shared one; two
    // rooms on one lock only wait for each other.
    std::array<std::mutex, 64> _roomLocks;
    RoomManager _rooms;
    std::unordered_map<ConnectionId, Connection> _peers;
    // Virtual connections by their node and number there.
    std::map<std::pair<std::string, std::uint64_t>, ConnectionId> _remote;
    std::shared_ptr<ClusterNode> _cluster;
    std::unordered_map<std::string, std::size_t> _perAddress;
    std::size_t _peakConnections = 0;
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
