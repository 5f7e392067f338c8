#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/Outcome.h"
#include "server/ServerLog.h"
#include "server/cluster/RelayEnvelope.h"
#include "server/redis/RedisClient.h"
#include "server/redis/RedisSubscriber.h"
#include "server/redis/RedisUrl.h"

namespace Zarvek::Server {

class SharedState;

// This node's part in a cluster of game servers on one Redis. It keeps the room directory
// (which node holds which room code and resume token, each entry expiring unless refreshed),
// says every second that the node is alive, watches the nodes that relayed connections lead
// to, and carries relay envelopes: published to the other node's channel, received on this
// node's own. Everything it is asked is answered later on its io_context by a call into the
// shared state, never from inside the asking call, so the shared state may ask while it holds
// its lock. Made and owned by the Server when it runs with --redis; a lone server has none.
class ClusterNode : public std::enable_shared_from_this<ClusterNode> {
public:
    // Where a looked-up code or token lives.
    enum class Found { Nowhere, Here, Elsewhere, Unavailable };
    // What became of a code's reservation.
    enum class Reservation { Reserved, Taken, Unavailable };

    static constexpr std::string_view Prefix = "zarvek:";
    // Directory entries live this long unless refreshed, which happens every RefreshEvery.
    static constexpr std::chrono::seconds EntryLifetime{30};
    static constexpr std::chrono::seconds RefreshEvery{10};
    // The node's own key lives this long and is refreshed every Heartbeat.
    static constexpr std::chrono::seconds NodeLifetime{3};
    static constexpr std::chrono::seconds Heartbeat{1};

    static std::shared_ptr<ClusterNode> Create(boost::asio::io_context& io, RedisUrl url, std::string name,
                                               ServerLog& log);

    void Start(std::weak_ptr<SharedState> state);
    // Takes this node's entries out of the directory, then closes the links to Redis; done
    // runs on the io_context once that is through (at once when Redis is not reachable).
    void Stop(std::function<void()> done);

    // The io threads have ended: the links to Redis go now, while their io_context can still
    // take their last handlers (sessions that end later, as the io_context goes, may hold this
    // node). Everything asked after this is dropped.
    void Detach();

    const std::string& Name() const { return _name; }
    // Both links to Redis are up.
    bool Connected() const;
    std::uint64_t Reconnects() const;

    // Safe from any thread; each answer comes back through the shared state (Reserved,
    // LookedUp, Opened).
    void Reserve(ConnectionId id, std::string code);
    void LookUpRoom(ConnectionId id, const std::string& code);
    // key: a resume token's lookup key (never the token).
    void LookUpToken(ConnectionId id, const std::string& key);
    // Publishes an Open envelope to the node; Opened tells whether that node heard it.
    void Open(const std::string& node, RelayEnvelope envelope);
    // Publishes an envelope (From is filled in); a node that does not hear it is gone.
    void Publish(const std::string& node, RelayEnvelope envelope);
    // Rooms closed and tokens filed or retired by the room logic, in the order they happened.
    void Follow(const std::vector<std::string>& roomsClosed, const std::vector<std::string>& tokensFiled,
                const std::vector<std::string>& tokensRetired);

    static std::string RoomKey(std::string_view code);
    static std::string TokenKey(std::string_view lookupKey);
    static std::string NodeKey(std::string_view node);

private:
    struct Token {};

public:
    ClusterNode(Token, boost::asio::io_context& io, RedisUrl url, std::string name, ServerLog& log);

private:
    void Beat();
    // Claims every room and token of this node again (after a refresh interval or a reconnect).
    void Register();
    void Watch();
    void OnMessage(std::string_view payload);
    void OnLinkChange();
    void LookUp(ConnectionId id, std::string key);

    std::string _name;
    std::string _redisAddress;
    ServerLog& _log;
    std::shared_ptr<RedisClient> _client;
    std::shared_ptr<RedisSubscriber> _subscriber;
    std::weak_ptr<SharedState> _state;
    boost::asio::steady_timer _beat;
    int _beatsToRefresh = 0;
    bool _wasConnected = false;
    bool _stopping = false;
    // Nodes in use whose key was found missing, and how many looks in a row.
    std::map<std::string, int> _misses;
};

} // namespace Zarvek::Server
