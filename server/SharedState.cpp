#include "server/SharedState.h"

namespace Zarvek::Server {

SharedState::SharedState(RoomManager::Limits limits, std::uint64_t seed, std::size_t maxConnections,
                         ServerLog& log)
    : _rooms(limits, seed), _maxConnections(maxConnections), _log(log) {}

std::optional<ConnectionId> SharedState::Admit() {
    std::lock_guard lock(_mutex);
    if (_peers.size() >= _maxConnections) {
        return std::nullopt;
    }
    const ConnectionId id = _nextId++;
    _peers.emplace(id, std::weak_ptr<Peer>());
    return id;
}

void SharedState::Attach(ConnectionId id, std::weak_ptr<Peer> peer) {
    std::lock_guard lock(_mutex);
    const auto it = _peers.find(id);
    if (it != _peers.end()) {
        it->second = std::move(peer);
    }
}

void SharedState::Receive(ConnectionId from, std::string_view text) {
    const std::optional<ClientMessage> message = ClientMessage::Read(text);
    std::vector<std::shared_ptr<Peer>> touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        if (!_peers.contains(from)) {
            return;
        }
        outcome = _rooms.Handle(from, message);
        Carry(outcome, touched);
    }
    WriteLog(outcome);
}

void SharedState::Leave(ConnectionId who) {
    std::vector<std::shared_ptr<Peer>> touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        if (_peers.erase(who) == 0 || _stopping) {
            return;
        }
        outcome = _rooms.Disconnect(who);
        Carry(outcome, touched);
    }
    WriteLog(outcome);
}

Metrics::Snapshot SharedState::Snapshot() const {
    std::lock_guard lock(_mutex);
    Metrics::Snapshot snapshot;
    snapshot.Connections = _peers.size();
    snapshot.RoomsWaiting = _rooms.WaitingRoomCount();
    snapshot.RoomsRunning = _rooms.RoomCount() - snapshot.RoomsWaiting;
    return snapshot;
}

std::size_t SharedState::ConnectionCount() const {
    std::lock_guard lock(_mutex);
    return _peers.size();
}

void SharedState::Carry(Outcome& outcome, std::vector<std::shared_ptr<Peer>>& touched) {
    const auto peerOf = [this](ConnectionId id) -> std::shared_ptr<Peer> {
        const auto it = _peers.find(id);
        return it == _peers.end() ? nullptr : it->second.lock();
    };
    for (Outcome::Delivery& delivery : outcome.Deliveries) {
        if (std::shared_ptr<Peer> peer = peerOf(delivery.To)) {
            peer->Deliver(std::move(delivery.Text));
            touched.push_back(std::move(peer));
        }
    }
    for (const ConnectionId id : outcome.Drops) {
        if (std::shared_ptr<Peer> peer = peerOf(id)) {
            peer->Drop();
            touched.push_back(std::move(peer));
        }
    }
}

void SharedState::WriteLog(const Outcome& outcome) {
    for (const std::string& line : outcome.Log) {
        _log.Line(line);
    }
    _metrics.CountMoves(outcome.MovesApplied);
    for (const std::string_view reason : outcome.Refusals) {
        _metrics.CountRefusal(reason);
    }
    for (std::size_t i = 0; i < outcome.Drops.size(); ++i) {
        _metrics.CountDrop(Metrics::Drop::RoomLogic);
    }
}

} // namespace Zarvek::Server
