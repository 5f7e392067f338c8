#include "server/cluster/RemotePeer.h"

#include "server/ServerMessage.h"
#include "server/cluster/ClusterNode.h"

namespace Zarvek::Server {

RemotePeer::RemotePeer(std::shared_ptr<ClusterNode> cluster, std::string node, std::uint64_t connection)
    : _cluster(std::move(cluster)), _node(std::move(node)), _connection(connection) {}

void RemotePeer::Deliver(std::shared_ptr<const std::string> text) {
    RelayEnvelope envelope;
    envelope.Type = RelayEnvelope::Kind::Send;
    envelope.Connection = _connection;
    envelope.Text = *text;
    _cluster->Publish(_node, std::move(envelope));
}

void RemotePeer::Drop() {
    RelayEnvelope envelope;
    envelope.Type = RelayEnvelope::Kind::Drop;
    envelope.Connection = _connection;
    _cluster->Publish(_node, std::move(envelope));
}

void RemotePeer::GoAway(std::shared_ptr<const std::string>) {
    Deliver(std::make_shared<const std::string>(ServerMessage::Left()));
    RelayEnvelope envelope;
    envelope.Type = RelayEnvelope::Kind::Release;
    envelope.Connection = _connection;
    envelope.Seq = Handled;
    _cluster->Publish(_node, std::move(envelope));
}

} // namespace Zarvek::Server
