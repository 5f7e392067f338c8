#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "server/Peer.h"
#include "server/cluster/RelayEnvelope.h"

namespace Zarvek::Server {

class ClusterNode;

// A player whose socket is on another node of the cluster, as the home node's shared state
// sees it: what the room logic sends it is published to that node, which passes it on to the
// player's real connection. Made by the shared state when a relay opens; the node number is
// the connection's number over there.
class RemotePeer final : public Peer {
public:
    RemotePeer(std::shared_ptr<ClusterNode> cluster, std::string node, std::uint64_t connection);

    // Publishes the letter at once, so it never needs waking. When the home node is stopping
    // (GoAway) the player hears their room is gone, and the guest's node takes their
    // connection back.
    bool Hand(Letter letter) override;
    void Wake() override {}

    const std::string& Node() const { return _node; }
    std::uint64_t Connection() const { return _connection; }
    // The last message of the connection handled here, for the release.
    std::atomic<std::uint64_t> Handled{0};

private:
    void Publish(RelayEnvelope::Kind type, std::string text = {});

    std::shared_ptr<ClusterNode> _cluster;
    std::string _node;
    std::uint64_t _connection;
};

} // namespace Zarvek::Server
