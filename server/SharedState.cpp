/*
 * Keeps the table of connections and turns what happens to them into calls on the room manager,
 * whose outcomes go back out as letters and log lines. A connection passes through Admit, Attach,
 * Receive and Leave. On a cluster node each connection also has a path: Local, Waiting on the
 * directory, Opening on another node, Relayed, Draining while unhandled texts come back, or
 * Virtual for another node's guest. State changes happen under _mutex: Carry hands letters on,
 * then Settle releases guests without a room. WriteLog runs once the lock is free.
 */
#include "server/SharedState.h"

#include <algorithm>
#include <utility>

#include <boost/asio/ip/address.hpp>

#include "server/RoomCodes.h"
#include "server/ServerMessage.h"
#include "server/ShrinkTable.h"
#include "server/cluster/RemotePeer.h"

namespace Zarvek::Server {

namespace {

// Refused connections are logged in one line per interval, however many there were.
constexpr auto RefusalLogInterval = std::chrono::seconds(10);

constexpr std::string_view ShutdownText = "Сервер перезапускается";
// Said when a create or a join needs the cluster's directory and Redis cannot be reached.
constexpr std::string_view UnavailableText = "Сервер комнат временно недоступен, попробуйте ещё раз";
// Codes drawn for one create before it gives up on clashes with other nodes' rooms.
constexpr int MaxCreateAttempts = 32;

// Only a well-formed code is worth asking the directory about.
bool IsCode(std::string_view code) {
    return code.size() == RoomCodes::Length &&
           code.find_first_not_of(RoomCodes::Alphabet) == std::string_view::npos;
}

// Unavailable leaves the switch and shares the last return, which also answers a value outside the
// enumeration.
Metrics::Lookup LookupOf(ClusterNode::Found found) {
    switch (found) {
    case ClusterNode::Found::Here:
        return Metrics::Lookup::Here;
    case ClusterNode::Found::Elsewhere:
        return Metrics::Lookup::Elsewhere;
    case ClusterNode::Found::Nowhere:
        return Metrics::Lookup::Nowhere;
    case ClusterNode::Found::Unavailable:
        break;
    }
    return Metrics::Lookup::Unavailable;
}

} // namespace

SharedState::SharedState(RoomManager::Limits limits, std::size_t maxConnections, std::size_t maxPerAddress,
                         ServerLog& log)
    : _rooms(limits), _maxConnections(maxConnections), _maxPerAddress(maxPerAddress), _log(log) {}

// Gives one key per client network: an IPv4 address as it is, an IPv6 address by its /64 prefix.
// Text that does not parse is its own key, so it can still be counted.
std::string SharedState::AddressKey(std::string_view address) {
    boost::system::error_code ec;
    const boost::asio::ip::address parsed = boost::asio::ip::make_address(std::string(address), ec);
    if (ec) {
        return std::string(address);
    }
    if (parsed.is_v6()) {
        const boost::asio::ip::address_v6 v6 = parsed.to_v6();
        // An IPv4 client seen through an IPv6 socket gets the same key as over plain IPv4. Without
        // this step all mapped addresses would fall into one /64 and share a single count.
        if (v6.is_v4_mapped()) {
            return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
        }
        boost::asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
        // Of the 16 bytes the first 8 stay, so two addresses that differ only in their last 64
        // bits give the same key.
        std::fill(bytes.begin() + 8, bytes.end(), 0);
        return boost::asio::ip::address_v6(bytes).to_string() + "/64";
    }
    return parsed.to_string();
}

// Checks both caps before anything is recorded, so a refusal leaves no peer behind. The address is
// compared as given: two spellings of one address are counted apart. A stopping server refuses
// without counting it for the log.
std::optional<ConnectionId> SharedState::Admit(const std::string& address) {
    std::lock_guard lock(_mutex);
    if (_stopping) {
        return std::nullopt;
    }
    if (LocalConnections() >= _maxConnections) {
        ++_refused[static_cast<std::size_t>(Refusal::ServerFull)];
        return std::nullopt;
    }
    std::size_t& fromAddress = _perAddress[address];
    if (fromAddress >= _maxPerAddress) {
        ++_refused[static_cast<std::size_t>(Refusal::AddressFull)];
        return std::nullopt;
    }
    ++fromAddress;
    // Guests of other nodes draw from the same counter in FromNode, so an id names one entry in
    // _peers, local or virtual.
    const ConnectionId id = _nextId++;
    // The entry has no session until Attach; Carry skips what is addressed to it before then.
    _peers[id].Address = address;
    _rooms.Connect(id, address);
    _peakConnections = std::max(_peakConnections, LocalConnections());
    return id;
}

void SharedState::Refused(Refusal why) {
    ++_refused[static_cast<std::size_t>(why)];
}

// The pointer stays weak because ~Session calls Leave: a strong one here would keep the session
// alive and that call from ever coming. An id that has already left is ignored.
void SharedState::Attach(ConnectionId id, std::weak_ptr<Peer> peer) {
    std::lock_guard lock(_mutex);
    const auto it = _peers.find(id);
    if (it != _peers.end()) {
        it->second.Session = std::move(peer);
    }
}

// Parses before taking the lock, to hold it for less time. Moves on a lone server go to
// ReceiveMove, which lets rooms run side by side; on a cluster node every message needs the
// exclusive lock, since Route may change the connection's path.
void SharedState::Receive(ConnectionId from, std::string_view text) {
    const std::optional<ClientMessage> message = ClientMessage::Read(text);
    if (!_cluster && message && message->Type == ClientMessage::Kind::Move) {
        return ReceiveMove(from, message);
    }
    // Declared ahead of the lock's scope, so it is destroyed after the lock is released. Should it
    // hold the last reference to a session then, ~Session can take _mutex in Leave; under the lock
    // that would deadlock.
    Touched touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        const auto it = _peers.find(from);
        if (it == _peers.end() || _stopping) {
            return;
        }
        if (_cluster) {
            Route(from, it->second, text, message, outcome);
        } else {
            outcome = _rooms.Handle(from, message);
        }
        // Carry must come before Settle: Settle erases guests from _peers, and Carry finds the
        // receivers there.
        Carry(outcome, touched);
        Settle(outcome, std::nullopt);
    }
    WriteLog(outcome);
}

// Holds _mutex shared and one room lock exclusively, in that order. It needs no Settle, because
// Receive comes here only without a cluster.
void SharedState::ReceiveMove(ConnectionId from, const std::optional<ClientMessage>& move) {
    Touched touched;
    Outcome outcome;
    {
        std::shared_lock shared(_mutex);
        if (_stopping || !_peers.contains(from)) {
            return;
        }
        // Other rooms' moves may run meanwhile, but no call that changes which rooms there are
        // or who sits where: the room found here stays, and only moves change it.
        std::unique_lock<std::mutex> roomLock;
        if (const Room* room = _rooms.RoomOf(from)) {
            // Rooms whose serials leave the same remainder share a lock. That only makes them wait
            // for each other; one room always maps to the same lock.
            roomLock = std::unique_lock(_roomLocks[room->Serial() % _roomLocks.size()]);
        }
        outcome = _rooms.Handle(from, move);
        // Still under the room lock, so the letters of two moves in one room reach each inbox in
        // the order the moves were applied.
        Carry(outcome, touched);
    }
    WriteLog(outcome);
}

// May be called again for the same connection, as Session does from several places on its way out:
// the first call removes the entry and later ones find nothing.
void SharedState::Leave(ConnectionId who) {
    Touched touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        const auto it = _peers.find(who);
        if (it == _peers.end()) {
            return;
        }
        const Path way = it->second.Way();
        // On these three paths another node knows of the connection and must be told to end its
        // guest. A Waiting connection has only asked the directory, so there is nobody to tell.
        if (way == Path::Relayed || way == Path::Opening || way == Path::Draining) {
            RelayEnvelope close;
            close.Type = RelayEnvelope::Kind::Close;
            close.Connection = who;
            _cluster->Publish(it->second.Routed->Node, std::move(close));
        }
        const auto address = _perAddress.find(it->second.Address);
        // The count drops inside the condition: 2 becomes 1 and the entry stays, 1 becomes 0 and
        // it goes, so the map keeps no addresses without connections.
        if (address != _perAddress.end() && --address->second == 0) {
            _perAddress.erase(address);
        }
        _peers.erase(it);
        // While stopping, the rooms are left as they are, but the entry and its address count are
        // already gone, so ConnectionCount still falls as sessions end.
        if (_stopping) {
            return;
        }
        outcome = _rooms.Disconnect(who);
        Carry(outcome, touched);
        Settle(outcome, std::nullopt);
    }
    WriteLog(outcome);
}

Metrics::Snapshot SharedState::Snapshot() const {
    std::lock_guard lock(_mutex);
    Metrics::Snapshot snapshot;
    snapshot.Connections = LocalConnections();
    if (_cluster) {
        snapshot.RedisConfigured = true;
        snapshot.RedisConnected = _cluster->Connected();
        snapshot.RedisReconnects = _cluster->Reconnects();
        snapshot.RelayedIn = _remote.size();
        // RelayedOut counts local players whose room is on another node, RelayedIn the guests this
        // node holds for others. Waiting connections are in neither.
        for (const auto& [id, connection] : _peers) {
            const Path way = connection.Way();
            snapshot.RelayedOut +=
                way == Path::Relayed || way == Path::Opening || way == Path::Draining ? 1 : 0;
        }
    }
    snapshot.RoomsWaiting = _rooms.WaitingRoomCount();
    snapshot.RoomsRunning = _rooms.RoomCount() - snapshot.RoomsWaiting;
    return snapshot;
}

void SharedState::Tick() {
    const auto now = std::chrono::steady_clock::now();
    Touched touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        if (_stopping) {
            return;
        }
        outcome = _rooms.Expire(now);
        Carry(outcome, touched);
        Settle(outcome, std::nullopt);
    }
    WriteLog(outcome);
    LogRefusals(now);
}

// Quiet intervals leave _nextRefusalLog alone, so the first refusal after a pause is reported at
// the next tick, and further ones wait for the interval to pass.
void SharedState::LogRefusals(std::chrono::steady_clock::time_point now) {
    if (now < _nextRefusalLog) {
        return;
    }
    // Reads and clears in one step: a refusal counted meanwhile lands in the next line instead of
    // being lost. The indexes 0, 1 and 2 must follow the order of Refusal.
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

// Once _stopping is set under the lock, Admit lets nobody in and the other entry points stop
// changing rooms.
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
    // Runs without the lock, on strong references. If one of them turns out to be the last,
    // ~Session calls Leave, which needs _mutex.
    for (const std::shared_ptr<Peer>& peer : peers) {
        peer->GoAway(text);
    }
}

std::size_t SharedState::ConnectionCount() const {
    std::lock_guard lock(_mutex);
    return LocalConnections();
}

void SharedState::ShrinkTables() {
    std::lock_guard lock(_mutex);
    ShrinkTable(_peers);
    ShrinkTable(_perAddress);
    _rooms.ShrinkTables();
}

std::size_t SharedState::TakePeakConnections() {
    std::lock_guard lock(_mutex);
    // Returns the highest count since the previous call and starts the next period at the present
    // one: with a peak of 120 and 80 connected now, it returns 120 and keeps 80.
    return std::exchange(_peakConnections, LocalConnections());
}

// The caller holds _mutex; shared is enough, as _peers is only read. The texts are moved out of
// the outcome, but the receivers' ids stay, and Settle goes by them afterwards.
void SharedState::Carry(Outcome& outcome, Touched& touched) {
    if (_cluster) {
        _cluster->Follow(outcome.RoomsClosed, outcome.TokensFiled, outcome.TokensRetired);
    }
    const auto peerOf = [this](ConnectionId id) -> std::shared_ptr<Peer> {
        const auto it = _peers.find(id);
        return it == _peers.end() ? nullptr : it->second.Session.lock();
    };
    for (Outcome::Delivery& delivery : outcome.Deliveries) {
        if (std::shared_ptr<Peer> peer = peerOf(delivery.To)) {
            touched.Hand(std::move(peer), {Peer::Letter::Kind::Text, std::move(delivery.Text)});
        }
    }
    // Drops go after the texts, so a peer that gets both finds its last text in the inbox first,
    // and Session writes it before closing.
    for (const ConnectionId id : outcome.Drops) {
        if (std::shared_ptr<Peer> peer = peerOf(id)) {
            touched.Hand(std::move(peer), {Peer::Letter::Kind::Drop, nullptr});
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
    // Counts each drop the room logic asked for, even when the peer was already gone and Carry had
    // nobody to hand it to.
    for (std::size_t i = 0; i < outcome.Drops.size(); ++i) {
        _metrics.CountDrop(Metrics::Drop::RoomLogic);
    }
}

// Section: routing on a node of a cluster.

void SharedState::Route(ConnectionId from, Connection& connection, std::string_view text,
                        const std::optional<ClientMessage>& message, Outcome& out) {
    // Runs under the exclusive lock. A message is relayed, held, or handled here; when it needs
    // the directory first, out stays empty and the reply comes later from Reserved, LookedUp or
    // Opened.
    Routing& route = connection.Routes();
    switch (route.Way) {
    case Path::Relayed:
        if (message && message->Type == ClientMessage::Kind::Hello) {
            // The home node answers; this node keeps the version for when it has the player back.
            route.Hello = message->Version;
            _rooms.Handle(from, message);
        }
        Relay(from, connection, std::string(text));
        return;
    case Path::Waiting:
    case Path::Opening:
    case Path::Draining:
        // The fate of an earlier message is still open, so later ones queue behind it and cannot
        // overtake it. Replay takes them up in order.
        route.Held.emplace_back(text);
        return;
    case Path::Virtual:
        return;
    case Path::Local:
        break;
    }
    const auto now = RoomManager::Clock::now();
    if (message) {
        switch (message->Type) {
        case ClientMessage::Kind::Hello:
            route.Hello = message->Version;
            break;
        case ClientMessage::Kind::Create:
            // The code is claimed in the directory before the room exists, so two nodes cannot
            // open rooms under one code. Without a code to offer, the create falls through to
            // Handle, which answers it.
            if (std::optional<std::string> code = _rooms.CodeForCreate(from)) {
                route.Way = Path::Waiting;
                route.CreateAttempts = 1;
                // Keeps the whole request, since it may have to be run here after all or sent on
                // to another node.
                route.Asking = std::string(text);
                _cluster->Reserve(from, std::move(*code));
                return;
            }
            break;
        case ClientMessage::Kind::Join: {
            const std::string code = RoomCodes::Normalize(message->Code);
            // The order matters: malformed codes and rooms held here never reach MayLookUp, so it
            // is consulted only for a request that would really go to the directory.
            if (IsCode(code) && !_rooms.HoldsCode(code) && _rooms.MayLookUp(from, now)) {
                route.Way = Path::Waiting;
                route.Asking = std::string(text);
                _cluster->LookUpRoom(from, code);
                return;
            }
            break;
        }
        case ClientMessage::Kind::Resume: {
            const std::optional<ResumeToken> token = ResumeToken::FromHex(message->Token);
            if (token && !_rooms.HoldsToken(message->Token) && _rooms.MayLookUp(from, now)) {
                route.Way = Path::Waiting;
                route.Asking = std::string(text);
                _cluster->LookUpToken(from, token->LookupKey());
                return;
            }
            break;
        }
        default:
            break;
        }
    }
    // Appends instead of assigning, because Replay can run several messages into one outcome.
    out.Append(_rooms.Handle(from, message, now));
}

// Stops as soon as a replayed message puts the connection on hold again. With a join and a hello
// held, a join that needs a lookup sets Waiting, and the hello stays held until that lookup is
// answered.
void SharedState::Replay(ConnectionId from, Connection& connection, Outcome& out) {
    Routing& route = connection.Routes();
    while (!route.Held.empty() && (route.Way == Path::Local || route.Way == Path::Relayed)) {
        std::string text = std::move(route.Held.front());
        route.Held.pop_front();
        Route(from, connection, text, ClientMessage::Read(text), out);
    }
}

void SharedState::Relay(ConnectionId from, Connection& connection, std::string text) {
    Routing& route = connection.Routes();
    RelayEnvelope envelope;
    envelope.Type = RelayEnvelope::Kind::Text;
    envelope.Connection = from;
    // LookedUp sets Sent to 1 for the Open envelope, so the first text relayed after it is number
    // 2. The home node reports these numbers back when it lets the connection go.
    envelope.Seq = ++route.Sent;
    envelope.Text = std::move(text);
    _cluster->Publish(route.Node, std::move(envelope));
}

void SharedState::TakeBack(ConnectionId id, Connection& connection, Outcome& out) {
    Routing& route = connection.Routes();
    route.Way = Path::Local;
    route.Node.clear();
    route.Sent = 0;
    route.OfferStands = false;
    // Bounced texts are older than held ones, so they go in front, last one first: bounced 4 and 5
    // with 6 held become 4, 5, 6.
    while (!route.Bounced.empty()) {
        route.Held.push_front(std::move(route.Bounced.back()));
        route.Bounced.pop_back();
    }
    Replay(id, connection, out);
}

void SharedState::Unavailable(ConnectionId to, Outcome& out) {
    out.Send(to, ServerMessage::Err(UnavailableText));
    out.Refusals.push_back("cluster_unavailable");
}

void SharedState::Reserved(ConnectionId id, const std::string& code, ClusterNode::Reservation result) {
    Touched touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        const auto it = _peers.find(id);
        // The player may have left while the directory was asked. A code reserved for nobody is
        // then given back by reporting it as a closed room; otherwise it would stay taken.
        if (it == _peers.end() || it->second.Routes().Way != Path::Waiting || _stopping) {
            if (result == ClusterNode::Reservation::Reserved) {
                _cluster->Follow({code}, {}, {});
            }
            return;
        }
        Connection& connection = it->second;
        Routing& route = connection.Routes();
        switch (result) {
        case ClusterNode::Reservation::Reserved:
            outcome = _rooms.CreateWithCode(id, code);
            break;
        case ClusterNode::Reservation::Taken:
            // Route sets the count to 1 for the first draw, so the test passes after draws 1 to 31
            // and fails after the 32nd: MaxCreateAttempts draws in all.
            if (route.CreateAttempts++ < MaxCreateAttempts) {
                if (std::optional<std::string> next = _rooms.CodeForCreate(id)) {
                    _cluster->Reserve(id, std::move(*next));
                    // The path stays Waiting, which the answer to the new draw needs to get past
                    // the check above.
                    return;
                }
                outcome = _rooms.Handle(id, ClientMessage::Read(route.Asking));
            } else {
                Unavailable(id, outcome);
                outcome.Log.push_back("room refused: no free code after " +
                                      std::to_string(MaxCreateAttempts) + " draws");
            }
            break;
        case ClusterNode::Reservation::Unavailable:
            Unavailable(id, outcome);
            break;
        }
        // Must come before Replay, which does nothing while the path is still Waiting.
        route.Way = Path::Local;
        route.Asking.clear();
        Replay(id, connection, outcome);
        Carry(outcome, touched);
        Settle(outcome, std::nullopt);
    }
    WriteLog(outcome);
}

void SharedState::LookedUp(ConnectionId id, ClusterNode::Found found, const std::string& node) {
    // Counted before the checks below, so an answer whose asker has left still shows in the
    // metrics.
    _metrics.CountLookup(LookupOf(found));
    Touched touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        const auto it = _peers.find(id);
        if (it == _peers.end() || it->second.Routes().Way != Path::Waiting || _stopping) {
            return;
        }
        Connection& connection = it->second;
        Routing& route = connection.Routes();
        if (found == ClusterNode::Found::Elsewhere) {
            route.Way = Path::Opening;
            route.Node = node;
            // The Open envelope carries the first message, so it counts as number 1.
            route.Sent = 1;
            RelayEnvelope open;
            open.Type = RelayEnvelope::Kind::Open;
            open.Connection = id;
            open.Address = connection.Address.size() <= RelayEnvelope::MaxAddress ? connection.Address : "";
            // Anything below zero is sent as 0, and the home node repeats a hello only for a
            // version above 0.
            open.Hello = std::max(route.Hello, 0);
            // Copied, not moved: if the home node turns out to be gone, Opened or NodeGone answers
            // the same request here.
            open.Text = route.Asking;
            _cluster->Open(node, std::move(open));
            return;
        }
        AnswerHere(id, route, found, outcome);
        route.Asking.clear();
        Replay(id, connection, outcome);
        Carry(outcome, touched);
        Settle(outcome, std::nullopt);
    }
    WriteLog(outcome);
}

// Calls Handle directly, since Route could send the same join or resume to the directory again. It
// overwrites out, so it must run before Replay adds to it.
void SharedState::AnswerHere(ConnectionId id, Routing& route, ClusterNode::Found found, Outcome& out) {
    route.Way = Path::Local;
    route.Node.clear();
    if (found == ClusterNode::Found::Unavailable) {
        Unavailable(id, out);
    } else {
        out = _rooms.Handle(id, ClientMessage::Read(route.Asking));
    }
}

void SharedState::Opened(ConnectionId id, const std::string& node, ClusterNode::Found found) {
    Touched touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        const auto it = _peers.find(id);
        // The node is compared too, so a late answer about an earlier opening cannot settle a
        // newer one.
        if (it == _peers.end() || it->second.Routes().Way != Path::Opening ||
            it->second.Routes().Node != node) {
            return;
        }
        Connection& connection = it->second;
        Routing& route = connection.Routes();
        if (found == ClusterNode::Found::Elsewhere) {
            route.Way = Path::Relayed;
        } else {
            // The home node did not hear it: gone since the directory named it.
            AnswerHere(id, route, found, outcome);
        }
        route.Asking.clear();
        Replay(id, connection, outcome);
        Carry(outcome, touched);
        Settle(outcome, std::nullopt);
    }
    WriteLog(outcome);
}

// Accepts envelopes only from the node that is this connection's home now. Opening counts as well,
// so the home node's first reply gets through even before Opened has run. The pointer is good only
// under the lock and until the entry is erased.
SharedState::Connection* SharedState::RelayedTo(ConnectionId id, const std::string& node) {
    const auto it = _peers.find(id);
    if (it == _peers.end()) {
        return nullptr;
    }
    Connection& connection = it->second;
    Routing& route = connection.Routes();
    const bool relayed =
        route.Way == Path::Relayed || route.Way == Path::Opening || route.Way == Path::Draining;
    return relayed && route.Node == node ? &connection : nullptr;
}

// Open, Text and Close arrive at the home node and act on its guests; Send, Drop, Release and
// Bounce arrive at the player's own node and act on its local connection.
void SharedState::FromNode(RelayEnvelope envelope) {
    Touched touched;
    Outcome outcome;
    std::optional<ConnectionId> sender;
    {
        std::lock_guard lock(_mutex);
        // Connection ids are unique only within a node, so a guest is known by its node's name and
        // its id there.
        const std::pair<std::string, std::uint64_t> key{envelope.From, envelope.Connection};
        const auto bounce = [&] {
            RelayEnvelope back;
            back.Type = RelayEnvelope::Kind::Bounce;
            back.Connection = envelope.Connection;
            back.Seq = envelope.Seq;
            back.Text = std::move(envelope.Text);
            _cluster->Publish(envelope.From, std::move(back));
        };
        switch (envelope.Type) {
        case RelayEnvelope::Kind::Open: {
            // A repeated Open is ignored, so its message does not run twice.
            if (_remote.contains(key)) {
                return;
            }
            if (_stopping) {
                RelayEnvelope release;
                release.Type = RelayEnvelope::Kind::Release;
                release.Connection = envelope.Connection;
                // Release goes ahead of the bounce, because the player's node takes a Bounce only
                // while Draining.
                _cluster->Publish(envelope.From, std::move(release));
                envelope.Seq = 1;
                bounce();
                return;
            }
            const ConnectionId id = _nextId++;
            auto peer = std::make_shared<RemotePeer>(_cluster, envelope.From, envelope.Connection);
            Connection connection;
            connection.Session = peer;
            connection.Address = envelope.Address;
            connection.Routes().Way = Path::Virtual;
            connection.Routes().Node = envelope.From;
            connection.Routes().Remote = envelope.Connection;
            // Session is only a weak pointer; this strong one keeps the remote peer alive for as
            // long as the entry exists.
            connection.Routes().Virtual = peer;
            _peers.emplace(id, std::move(connection));
            _remote.emplace(key, id);
            // Guests skip Admit and its per-address count, and EndVirtual and Settle accordingly
            // take nothing off that count.
            _rooms.Connect(id, envelope.Address);
            if (envelope.Hello > 0) {
                // The guest's node answered this hello already; only its effect counts here.
                _rooms.Receive(id, R"({"t":"hello","v":)" + std::to_string(envelope.Hello) + "}");
            }
            peer->Handled = 1;
            outcome = _rooms.Receive(id, envelope.Text);
            sender = id;
            break;
        }
        case RelayEnvelope::Kind::Text: {
            const auto found = _remote.find(key);
            // Happens when the guest was released while this text was on its way. Sending it back
            // lets the player's own node run it again instead of losing it.
            if (found == _remote.end() || _stopping) {
                bounce();
                return;
            }
            const ConnectionId id = found->second;
            // Set before the message runs, since that very message may empty the seat, and the
            // Release sent by Settle must include it.
            _peers.at(id).Routes().Virtual->Handled = envelope.Seq;
            outcome = _rooms.Receive(id, envelope.Text);
            sender = id;
            break;
        }
        case RelayEnvelope::Kind::Close: {
            const auto found = _remote.find(key);
            if (found == _remote.end()) {
                return;
            }
            EndVirtual(found->second, outcome);
            break;
        }
        case RelayEnvelope::Kind::Send:
        case RelayEnvelope::Kind::Drop: {
            Connection* connection = RelayedTo(envelope.Connection, envelope.From);
            std::shared_ptr<Peer> peer = connection != nullptr ? connection->Session.lock() : nullptr;
            if (!peer) {
                return;
            }
            if (envelope.Type == RelayEnvelope::Kind::Send) {
                // Has to read the text before the next statement moves it away.
                TrackOffer(connection->Routes(), envelope.Text);
                touched.Hand(std::move(peer), {Peer::Letter::Kind::Text, std::make_shared<const std::string>(
                                                                             std::move(envelope.Text))});
            } else {
                touched.Hand(std::move(peer), {Peer::Letter::Kind::Drop, nullptr});
            }
            return;
        }
        case RelayEnvelope::Kind::Release: {
            Connection* connection = RelayedTo(envelope.Connection, envelope.From);
            if (connection == nullptr || connection->Routes().Way == Path::Draining) {
                return;
            }
            // With 5 sent, a Release numbered 5 means nothing is under way and the connection is
            // local again at once. Numbered 3, texts 4 and 5 are still to bounce, so it drains
            // until number 5 is back.
            if (envelope.Seq >= connection->Routes().Sent) {
                TakeBack(envelope.Connection, *connection, outcome);
            } else {
                connection->Routes().Way = Path::Draining;
            }
            break;
        }
        case RelayEnvelope::Kind::Bounce: {
            Connection* connection = RelayedTo(envelope.Connection, envelope.From);
            if (connection == nullptr || connection->Routes().Way != Path::Draining) {
                return;
            }
            connection->Routes().Bounced.push_back(std::move(envelope.Text));
            // Sent cannot grow while Draining, as Route holds new texts, so this marks the last
            // one due.
            if (envelope.Seq >= connection->Routes().Sent) {
                TakeBack(envelope.Connection, *connection, outcome);
            }
            break;
        }
        }
        Carry(outcome, touched);
        // The sender is passed by name because its message may have produced no delivery to it,
        // and it must still be released if it sits in no room.
        Settle(outcome, sender);
    }
    WriteLog(outcome);
}

// Releases the guests this outcome left without a room, so their own node handles them again. Only
// the sender and those the outcome names are looked at.
void SharedState::Settle(const Outcome& outcome, std::optional<ConnectionId> sender) {
    if (!_cluster || _remote.empty()) {
        return;
    }
    const auto settle = [this](ConnectionId id) {
        const auto it = _peers.find(id);
        // An id can come up several times, as sender and as receiver. After the first release it
        // is no longer in _peers, so only one Release goes out.
        if (it == _peers.end() || it->second.Way() != Path::Virtual || _rooms.RoomOf(id) != nullptr) {
            return;
        }
        RelayEnvelope release;
        release.Type = RelayEnvelope::Kind::Release;
        release.Connection = it->second.Routes().Remote;
        release.Seq = it->second.Routes().Virtual->Handled;
        _cluster->Publish(it->second.Routes().Node, std::move(release));
        // Must precede the erase from _peers, because the key is read from that entry.
        _remote.erase({it->second.Routes().Node, it->second.Routes().Remote});
        _peers.erase(it);
        // It sits in no room, so nobody else hears of it.
        _rooms.Disconnect(id);
    };
    if (sender) {
        settle(*sender);
    }
    for (const Outcome::Delivery& delivery : outcome.Deliveries) {
        settle(delivery.To);
    }
    for (const ConnectionId id : outcome.Drops) {
        settle(id);
    }
}

// Sends no Release, unlike Settle: it is for guests whose own side has closed, vanished or been
// cut off. Their rooms are told through Disconnect.
void SharedState::EndVirtual(ConnectionId id, Outcome& out) {
    const auto it = _peers.find(id);
    if (it == _peers.end() || it->second.Way() != Path::Virtual) {
        return;
    }
    _remote.erase({it->second.Routes().Node, it->second.Routes().Remote});
    _peers.erase(it);
    if (!_stopping) {
        out.Append(_rooms.Disconnect(id));
    }
}

void SharedState::TrackOffer(Routing& route, std::string_view text) {
    // The home node runs this build's room logic, so its texts have ServerMessage's exact
    // forms; an offer is only ever sent to a player who understands offers.
    static const std::string OfferByYou = ServerMessage::Offer(true);
    static const std::string OfferByThem = ServerMessage::Offer(false);
    static const std::string OfferEnd = ServerMessage::OfferEnd();
    static const std::string Left = ServerMessage::Left();
    // Remembers whether the player sees an open offer, so NodeGone can withdraw it. Fixed texts
    // are compared whole; start and resumed carry a board and are known by their beginning.
    if (text == OfferByYou || text == OfferByThem) {
        route.OfferStands = true;
    } else if (text == OfferEnd || text == Left || text.starts_with(R"({"t":"start")") ||
               text.starts_with(R"({"t":"resumed")")) {
        route.OfferStands = false;
    }
}

void SharedState::NodeGone(const std::string& node) {
    Touched touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        if (_stopping) {
            return;
        }
        // Collected first and ended after the loop, because EndVirtual erases from _peers while
        // the loop is walking it.
        std::vector<ConnectionId> virtuals;
        for (auto& [id, connection] : _peers) {
            // Local is tested first, so Routed is not read for a connection that may have no
            // routing yet. A Waiting one names no node and is passed over too.
            if (connection.Way() == Path::Local || connection.Routed->Node != node) {
                continue;
            }
            switch (connection.Way()) {
            case Path::Virtual:
                virtuals.push_back(id);
                break;
            case Path::Relayed:
                // Their room went with its node, as if the opponent had left.
                if (connection.Routes().OfferStands) {
                    outcome.Send(id, ServerMessage::OfferEnd());
                }
                outcome.Send(id, ServerMessage::Left());
                TakeBack(id, connection, outcome);
                break;
            case Path::Draining:
                // The bounces still due will not come, so what has come back is run now, followed
                // by what was held.
                TakeBack(id, connection, outcome);
                break;
            case Path::Opening:
                connection.Routes().Way = Path::Local;
                connection.Routes().Node.clear();
                // Goes straight to Handle, not Route, so the request is answered here without
                // another lookup that might name the lost node again.
                outcome.Append(_rooms.Handle(id, ClientMessage::Read(connection.Routes().Asking)));
                connection.Routes().Asking.clear();
                Replay(id, connection, outcome);
                break;
            default:
                break;
            }
        }
        for (const ConnectionId id : virtuals) {
            EndVirtual(id, outcome);
        }
        if (!virtuals.empty() || !outcome.Deliveries.empty()) {
            outcome.Log.push_back("cluster node " + node + " gone: its relayed connections ended");
        }
        Carry(outcome, touched);
        Settle(outcome, std::nullopt);
    }
    WriteLog(outcome);
}

// Ends the guests and drops the players relayed elsewhere, emptying their queues since nothing
// will be replayed. Setting them to Local first keeps the later Leave from publishing a Close.
// Waiting and Opening connections are left for Reserved, LookedUp or Opened to move on.
void SharedState::ClusterDown() {
    Touched touched;
    Outcome outcome;
    {
        std::lock_guard lock(_mutex);
        if (_stopping) {
            return;
        }
        std::vector<ConnectionId> virtuals;
        for (auto& [id, connection] : _peers) {
            if (connection.Way() == Path::Virtual) {
                virtuals.push_back(id);
            } else if (connection.Way() == Path::Relayed || connection.Way() == Path::Draining) {
                // The room may still be there: the player's client can resume once Redis is back.
                connection.Routes().Way = Path::Local;
                connection.Routes().Node.clear();
                connection.Routes().Held.clear();
                connection.Routes().Bounced.clear();
                if (std::shared_ptr<Peer> peer = connection.Session.lock()) {
                    touched.Hand(std::move(peer), {Peer::Letter::Kind::Drop, nullptr});
                }
            }
        }
        for (const ConnectionId id : virtuals) {
            EndVirtual(id, outcome);
        }
        Carry(outcome, touched);
        Settle(outcome, std::nullopt);
    }
    WriteLog(outcome);
}

// Both lists are taken under one lock, so they describe the same moment.
std::pair<std::vector<std::string>, std::vector<std::string>> SharedState::DirectoryEntries() const {
    std::lock_guard lock(_mutex);
    return {_rooms.Codes(), _rooms.TokenKeys()};
}

std::vector<std::string> SharedState::PeerNodes() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> nodes;
    for (const auto& [id, connection] : _peers) {
        const Path way = connection.Way();
        // Names each node once, whether it is home to players from here or has guests here. Local
        // and Waiting connections involve no other node yet.
        if (way != Path::Local && way != Path::Waiting &&
            std::find(nodes.begin(), nodes.end(), connection.Routed->Node) == nodes.end()) {
            nodes.push_back(connection.Routed->Node);
        }
    }
    return nodes;
}

} // namespace Zarvek::Server
