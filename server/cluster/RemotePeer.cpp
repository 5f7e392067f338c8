/*
 * Turns letters for a remote player into envelopes and publishes them through the cluster node,
 * addressed by the player's node and connection number there.
 */
#include "server/cluster/RemotePeer.h"

#include "server/ServerMessage.h"
#include "server/cluster/ClusterNode.h"

namespace Zarvek::Server {

RemotePeer::RemotePeer(std::shared_ptr<ClusterNode> cluster, std::string node, std::uint64_t connection)
    : _cluster(std::move(cluster)), _node(std::move(node)), _connection(connection) {}

bool RemotePeer::Hand(Letter letter) {
    switch (letter.What) {
    case Letter::Kind::Text:
        Publish(RelayEnvelope::Kind::Send, *letter.Text);
        break;
    case Letter::Kind::Drop:
        Publish(RelayEnvelope::Kind::Drop);
        break;
    case Letter::Kind::GoAway:
        // The farewell goes before the release, so the player is told while the connection still
        // belongs to this relay.
        Publish(RelayEnvelope::Kind::Send, ServerMessage::Left());
        Publish(RelayEnvelope::Kind::Release);
        break;
    }
    return false;
}

void RemotePeer::Publish(RelayEnvelope::Kind type, std::string text) {
    RelayEnvelope envelope;
    envelope.Type = type;
    envelope.Connection = _connection;
    envelope.Text = std::move(text);
    // Handled is read as the release is built, so Seq covers the messages dealt with up to that
    // moment.
    if (type == RelayEnvelope::Kind::Release) {
        envelope.Seq = Handled;
    }
    _cluster->Publish(_node, std::move(envelope));
}

} // namespace Zarvek::Server
