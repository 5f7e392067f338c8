#include "server/SharedState.h"

#include <boost/asio/ip/address.hpp>

#include "server/ServerMessage.h"

namespace Zarvek::Server {

namespace {

// Refused connections are logged in one line per interval, however many there were.
constexpr auto RefusalLogInterval = std::chrono::seconds(10);

constexpr std::string_view ShutdownText = "Сервер перезапускается";

} // namespace

SharedState::SharedState(RoomManager::Limits limits, std::size_t maxConnections, std::size_t maxPerAddress,
                         ServerLog& log)
    : _rooms(limits), _maxConnections(maxConnections), _maxPerAddress(maxPerAddress), _log(log) {}

std::string SharedState::AddressKey(std::string_view address) {
    boost::system::error_code ec;
    const boost::asio::ip::address parsed = boost::asio::ip::make_address(std::string(address), ec);
    if (ec) {
        return std::string(address);
    }
    if (parsed.is_v6()) {
        const boost::asio::ip::address_v6 v6 = parsed.to_v6();
        if (v6.is_v4_mapped()) {
            return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
        }
        boost::asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
        std::fill(bytes.begin() + 8, bytes.end(), 0);
        return boost::asio::ip::address_v6(bytes).to_string() + "/64";
    }
    return parsed.to_string();
}

std::optional<ConnectionId> SharedState::Admit(const std::string& address) {
    std::lock_guard lock(_mutex);
    if (_stopping) {
        return std::nullopt;
    }
    if (_peers.size() >= _maxConnections) {
        ++_refused[static_cast<std::size_t>(Refusal::ServerFull)];
        return std::nullopt;
    }
    std::size_t& fromAddress = _perAddress[address];
    if (fromAddress >= _maxPerAddress) {
        ++_refused[static_cast<std::size_t>(Refusal::AddressFull)];
        return std::nullopt;
    }
    ++fromAddress;
    const ConnectionId id = _nextId++;
    _peers.emplace(id, Connection{std::weak_ptr<Peer>(), address});
    _rooms.Connect(id, address);
    return id;
}

void SharedState::Refused(Refusal why) {
    ++_refused[static_cast<std::size_t>(why)];
}

void SharedState::Attach(ConnectionId id, std::weak_ptr<Peer> peer) {
    std::lock_guard lock(_mutex);
    const auto it = _peers.find(id);
    if (it != _peers.end()) {
        it->second.Session = std::move(peer);
    }
}

void SharedState::Receive(ConnectionId from, std::string_view text) {
    const std::optional<ClientMessage> message = ClientMessage::Read(text);
    std::vector<std::shared_ptr<Peer>> touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        if (!_peers.contains(from) || _stopping) {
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
        const auto it = _peers.find(who);
        if (it == _peers.end()) {
            return;
        }
        const auto address = _perAddress.find(it->second.Address);
        if (address != _perAddress.end() && --address->second == 0) {
            _perAddress.erase(address);
        }
        _peers.erase(it);
        if (_stopping) {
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

void SharedState::Tick() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<Peer>> touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        if (_stopping) {
            return;
        }
        outcome = _rooms.Expire(now);
        Carry(outcome, touched);
    }
    WriteLog(outcome);
    LogRefusals(now);
}

void SharedState::LogRefusals(std::chrono::steady_clock::time_point now) {
    if (now < _nextRefusalLog) {
        return;
    }
    const std::uint64_t full = _refused[0].exchange(0);
    const std::uint64_t address = _refused[1].exchange(0);
    const std::uint64_t descriptors = _refused[2].exchange(0);
    if (full + address + descriptors == 0) {
        return;
    }
    _nextRefusalLog = now + RefusalLogInterval;
    _log.Line("refused " + std::to_string(full + address + descriptors) + " connections (server full " +
              std::to_string(full) + ", address at its cap " + std::to_string(address) +
              ", out of file descriptors " + std::to_string(descriptors) + ")");
}

void SharedState::Stop() {
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        for (auto& [id, connection] : _peers) {
            if (std::shared_ptr<Peer> peer = connection.Session.lock()) {
                peers.push_back(std::move(peer));
            }
        }
    }
    const auto text = std::make_shared<const std::string>(ServerMessage::Err(ShutdownText));
    for (const std::shared_ptr<Peer>& peer : peers) {
        peer->GoAway(text);
    }
}

std::size_t SharedState::ConnectionCount() const {
    std::lock_guard lock(_mutex);
    return _peers.size();
}

void SharedState::Carry(Outcome& outcome, std::vector<std::shared_ptr<Peer>>& touched) {
    const auto peerOf = [this](ConnectionId id) -> std::shared_ptr<Peer> {
        const auto it = _peers.find(id);
        return it == _peers.end() ? nullptr : it->second.Session.lock();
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
