/*
 * Talks to Redis over two links: the client sends commands, the subscriber receives what is
 * published on this node's channel. Start hooks up both and sets off Beat, which keeps the node
 * key alive, renews the directory through Register and checks other nodes through Watch. Replies
 * to Reserve, LookUp and Open are turned into an enum and passed to the shared state, which is
 * held weakly so that a late reply cannot keep it alive. Start and Stop need both links, so they
 * come before Detach.
 */
#include "server/cluster/ClusterNode.h"

#include <algorithm>
#include <utility>

#include "server/SharedState.h"

namespace Zarvek::Server {

namespace {

// Sets the key to this node, or only refreshes it when it is this node's already; an entry
// another node holds is left alone (0).
constexpr const char* ClaimScript =
    "local v = redis.call('GET', KEYS[1]) "
    "if v == ARGV[1] then redis.call('EXPIRE', KEYS[1], ARGV[2]) return 1 end "
    "if not v then redis.call('SET', KEYS[1], ARGV[1], 'EX', ARGV[2]) return 1 end "
    "return 0";
// Deletes the key only while it names this node.
constexpr const char* ReleaseScript =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";

// A node whose key is missing this many looks in a row is gone (a look a second; one miss
// can be a node that is just registering again after Redis came back).
constexpr int MissesForGone = 2;

// Writes two digits a byte, high half first: 0xAF becomes "af". The cast to unsigned matters where
// char is signed, since a byte of 0x80 or more would give a negative index.
std::string Hex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.push_back(Digits[b >> 4]);
        text.push_back(Digits[b & 15]);
    }
    return text;
}

std::string Seconds(std::chrono::seconds s) {
    return std::to_string(s.count());
}

} // namespace

// The constructor is public so that make_shared can call it, but its Token is private, so outside
// code has to come through here. That guarantees the shared owner that weak_from_this and
// shared_from_this rely on.
std::shared_ptr<ClusterNode> ClusterNode::Create(boost::asio::io_context& io, RedisUrl url, std::string name,
                                                 ServerLog& log) {
    return std::make_shared<ClusterNode>(Token{}, io, std::move(url), std::move(name), log);
}

ClusterNode::ClusterNode(Token, boost::asio::io_context& io, RedisUrl url, std::string name, ServerLog& log)
    : _name(std::move(name)), _redisAddress(url.Redacted()), _log(log),
      _client(RedisClient::Create(io, url, log)), _subscriber(RedisSubscriber::Create(io, url, log)),
      _beat(io) {}

std::string ClusterNode::RoomKey(std::string_view code) {
    return std::string(Prefix) + "room:" + std::string(code);
}

// The lookup key is written as hex, so whatever bytes it holds, the Redis key stays printable.
std::string ClusterNode::TokenKey(std::string_view lookupKey) {
    return std::string(Prefix) + "token:" + Hex(lookupKey);
}

// The same string serves twice: as the expiring key that shows the node is alive, and as the
// channel it listens on. Redis keeps keys and channels apart, so the two do not clash.
std::string ClusterNode::NodeKey(std::string_view node) {
    return std::string(Prefix) + "node:" + std::string(node);
}

void ClusterNode::Detach() {
    _beat.cancel();
    _client.reset();
    _subscriber.reset();
}

bool ClusterNode::Connected() const {
    return _client && _subscriber && _client->CurrentState() == RedisClient::State::Ready &&
           _subscriber->CurrentState() == RedisClient::State::Ready;
}

// Counts the command link only, and gives 0 once Detach has dropped it.
std::uint64_t ClusterNode::Reconnects() const {
    return _client ? _client->Reconnects() : 0;
}

void ClusterNode::Start(std::weak_ptr<SharedState> state) {
    _state = std::move(state);
    // The node owns both links and they keep these handlers, so a shared pointer in a handler
    // would form a cycle and the node would never be freed.
    const std::weak_ptr<ClusterNode> weak = weak_from_this();
    _client->OnStateChange([weak](RedisClient::State) {
        if (auto self = weak.lock()) {
            self->OnLinkChange();
        }
    });
    _subscriber->OnStateChange([weak](RedisClient::State) {
        if (auto self = weak.lock()) {
            self->OnLinkChange();
        }
    });
    _subscriber->OnMessage([weak](std::string_view, std::string_view payload) {
        if (auto self = weak.lock()) {
            self->OnMessage(payload);
        }
    });
    // The handlers and the subscription are in place before either link starts, so no state change
    // or message can come too early to be noticed.
    _subscriber->Subscribe(NodeKey(_name));
    _client->Start();
    _subscriber->Start();
    _log.Line("cluster node " + _name + " on Redis " + _redisAddress);
    Beat();
}

// Both links report here, and only a change of the combined state counts. When the client is ready
// first nothing happens; when the subscriber follows, Register runs once. On the way down the
// first link lost ends the cluster games, and the second adds nothing. While stopping, changes are
// ignored, so closing the links is not taken for an outage.
void ClusterNode::OnLinkChange() {
    const bool connected = Connected();
    if (connected == _wasConnected || _stopping) {
        return;
    }
    _wasConnected = connected;
    if (connected) {
        _log.Line("Redis connected; this node's rooms are registered");
        Register();
        return;
    }
    _log.Line("Redis unreachable: cross-node games end, local rooms keep playing");
    if (auto state = _state.lock()) {
        state->ClusterDown();
    }
}

void ClusterNode::Beat() {
    if (!_client) {
        return;
    }
    // Cancelling the timer cannot call back a handler that is already queued. Without this test
    // such a beat could set the node key again after Stop deleted it.
    if (_stopping) {
        return;
    }
    if (_client->CurrentState() == RedisClient::State::Ready) {
        _client->Command({"SET", NodeKey(_name), "1", "EX", Seconds(NodeLifetime)});
        // The count starts at 0, so the first beat with a ready client registers at once. Register
        // then sets it to 10 / 1 = 10, so the next refresh comes ten ready beats later, well
        // within the 30 seconds an entry lives.
        if (--_beatsToRefresh <= 0) {
            Register();
        }
        Watch();
    }
    // The timer is set again even when Redis is not ready, so beats resume by themselves once the
    // link is back.
    _beat.expires_after(Heartbeat);
    _beat.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
        if (auto self = weak.lock(); self && !ec) {
            self->Beat();
        }
    });
}

void ClusterNode::Register() {
    if (!_client) {
        return;
    }
    const auto state = _state.lock();
    if (!state) {
        return;
    }
    _beatsToRefresh = static_cast<int>(RefreshEvery / Heartbeat);
    // Set here as well as in Beat, so that after a reconnect the node shows as alive without
    // waiting for the next beat.
    _client->Command({"SET", NodeKey(_name), "1", "EX", Seconds(NodeLifetime)});
    const auto [codes, tokens] = state->DirectoryEntries();
    for (const std::string& code : codes) {
        // The script compares and sets in one step on the Redis server, so no other node can take
        // the key between the two. The reply handler holds the node until the answer is in.
        _client->Command({"EVAL", ClaimScript, "1", RoomKey(code), _name, Seconds(EntryLifetime)},
                         [this, self = shared_from_this(), code](const RedisReply& reply) {
                             if (reply.Type == RedisReply::Kind::Integer && reply.Integer == 0) {
                                 _log.Line("room " + code + ": its code is registered to another node");
                             }
                         });
    }
    for (const std::string& key : tokens) {
        _client->Command({"EVAL", ClaimScript, "1", TokenKey(key), _name, Seconds(EntryLifetime)});
    }
}

void ClusterNode::Watch() {
    if (!_client) {
        return;
    }
    const auto state = _state.lock();
    if (!state) {
        return;
    }
    const std::vector<std::string> nodes = state->PeerNodes();
    // Forgets nodes no longer in use, so that an old miss is not counted if the same node is used
    // again later.
    std::erase_if(_misses, [&](const auto& entry) {
        return std::find(nodes.begin(), nodes.end(), entry.first) == nodes.end();
    });
    for (const std::string& node : nodes) {
        _client->Command({"EXISTS", NodeKey(node)},
                         [this, self = shared_from_this(), node](const RedisReply& reply) {
                             // A reply that is not a number says nothing about the node, so the
                             // count is neither raised nor cleared.
                             if (reply.Type != RedisReply::Kind::Integer) {
                                 return;
                             }
                             if (reply.Integer != 0) {
                                 _misses.erase(node);
                                 return;
                             }
                             // A new entry starts at 0, so the first miss makes 1 and the second
                             // reaches 2. The entry goes before NodeGone is called, and a later
                             // watch of that node starts afresh.
                             if (++_misses[node] >= MissesForGone) {
                                 _misses.erase(node);
                                 _log.Line("cluster node " + node + " is gone");
                                 if (auto s = _state.lock()) {
                                     s->NodeGone(node);
                                 }
                             }
                         });
    }
}

void ClusterNode::OnMessage(std::string_view payload) {
    std::optional<RelayEnvelope> envelope = RelayEnvelope::Decode(payload);
    const auto state = _state.lock();
    if (!state) {
        return;
    }
    // An envelope naming this node as its sender is counted as rejected, just like one that does
    // not decode.
    if (!envelope || envelope->From == _name) {
        state->Stats().CountRelayRejected();
        return;
    }
    state->FromNode(std::move(*envelope));
}

void ClusterNode::Stop(std::function<void()> done) {
    // Set before anything is sent, so that neither a queued beat nor a link change acts during the
    // shutdown.
    _stopping = true;
    _beat.cancel();
    const auto finish = [this, self = shared_from_this(), done = std::move(done)](const RedisReply&) {
        _client->Stop();
        _subscriber->Stop();
        done();
    };
    if (auto state = _state.lock()) {
        const auto [codes, tokens] = state->DirectoryEntries();
        for (const std::string& code : codes) {
            // The release script leaves an entry alone when another node has claimed it in the
            // meantime.
            _client->Command({"EVAL", ReleaseScript, "1", RoomKey(code), _name});
        }
        for (const std::string& key : tokens) {
            _client->Command({"EVAL", ReleaseScript, "1", TokenKey(key), _name});
        }
    }
    // This goes last because Redis answers a link's commands in order: when its reply arrives the
    // releases have been handled, and the links can close.
    _client->Command({"DEL", NodeKey(_name)}, finish);
}

void ClusterNode::Reserve(ConnectionId id, std::string code) {
    if (!_client) {
        return;
    }
    // NX makes the reservation atomic: Redis answers OK when the key was free and nil when it
    // exists, even if this node set it. Any other reply is Unavailable. The entry lapses after 30
    // seconds unless Register renews it.
    _client->Command({"SET", RoomKey(code), _name, "NX", "EX", Seconds(EntryLifetime)},
                     [weak = _state, id, code](const RedisReply& reply) {
                         Reservation result = Reservation::Unavailable;
                         if (reply.Type == RedisReply::Kind::Status) {
                             result = Reservation::Reserved;
                         } else if (reply.Type == RedisReply::Kind::Nil) {
                             result = Reservation::Taken;
                         }
                         if (auto state = weak.lock()) {
                             state->Reserved(id, code, result);
                         }
                     });
}

void ClusterNode::LookUpRoom(ConnectionId id, const std::string& code) {
    LookUp(id, RoomKey(code));
}

void ClusterNode::LookUpToken(ConnectionId id, const std::string& key) {
    LookUp(id, TokenKey(key));
}

void ClusterNode::LookUp(ConnectionId id, std::string key) {
    if (!_client) {
        return;
    }
    // The handler takes copies of the state pointer and the name instead of the node, so it can
    // run after the node is gone. The node name passed on stays empty for Nowhere and Unavailable.
    _client->Command({"GET", std::move(key)}, [weak = _state, id, name = _name](const RedisReply& reply) {
        Found found = Found::Unavailable;
        std::string node;
        if (reply.Type == RedisReply::Kind::Nil) {
            found = Found::Nowhere;
        } else if (reply.Type == RedisReply::Kind::String) {
            // An entry that names no valid node is as good as none.
            if (!RelayEnvelope::IsNodeName(reply.Text)) {
                found = Found::Nowhere;
            } else {
                found = reply.Text == name ? Found::Here : Found::Elsewhere;
                node = reply.Text;
            }
        }
        if (auto state = weak.lock()) {
            state->LookedUp(id, found, node);
        }
    });
}

void ClusterNode::Open(const std::string& node, RelayEnvelope envelope) {
    if (!_client) {
        return;
    }
    envelope.From = _name;
    const ConnectionId id = envelope.Connection;
    _client->Command({"PUBLISH", NodeKey(node), envelope.Encode()},
                     [weak = _state, id, node](const RedisReply& reply) {
                         Found found = Found::Unavailable;
                         if (reply.Type == RedisReply::Kind::Integer) {
                             // PUBLISH answers with the number of subscribers reached, so 0 means
                             // that nobody listens on that node's channel.
                             found = reply.Integer > 0 ? Found::Elsewhere : Found::Nowhere;
                         }
                         if (auto state = weak.lock()) {
                             state->Opened(id, node, found);
                         }
                     });
}

void ClusterNode::Publish(const std::string& node, RelayEnvelope envelope) {
    if (!_client) {
        return;
    }
    envelope.From = _name;
    _client->Command({"PUBLISH", NodeKey(node), envelope.Encode()},
                     [weak = _state, node](const RedisReply& reply) {
                         // No listener is taken as gone at once, without the two misses Watch
                         // waits for. An error reply proves nothing about the node and is ignored.
                         if (reply.Type == RedisReply::Kind::Integer && reply.Integer == 0) {
                             if (auto state = weak.lock()) {
                                 state->NodeGone(node);
                             }
                         }
                     });
}

void ClusterNode::Follow(const std::vector<std::string>& roomsClosed,
                         const std::vector<std::string>& tokensFiled,
                         const std::vector<std::string>& tokensRetired) {
    if (!_client) {
        return;
    }
    // Retired keys go first, so a key in both token lists ends up filed; the other order would
    // delete it.
    for (const std::string& key : tokensRetired) {
        _client->Command({"EVAL", ReleaseScript, "1", TokenKey(key), _name});
    }
    for (const std::string& key : tokensFiled) {
        // A plain SET, unlike the claim in Register: the token now belongs here, whichever node
        // its entry named before.
        _client->Command({"SET", TokenKey(key), _name, "EX", Seconds(EntryLifetime)});
    }
    for (const std::string& code : roomsClosed) {
        _client->Command({"EVAL", ReleaseScript, "1", RoomKey(code), _name});
    }
}

} // namespace Zarvek::Server
