/*
 * Keeps a set of wanted channels and makes each new connection match it. Subscribe and Unsubscribe
 * edit _channels on the io_context and send a command only if the link is up; after every login
 * Connected subscribes to the whole set again. The state turns Ready once those subscriptions are
 * confirmed, not at login. Incoming messages are picked out by Deliver before the connection
 * matches replies to commands.
 */
#include "server/redis/RedisSubscriber.h"

#include <boost/asio/post.hpp>

namespace Zarvek::Server {

std::shared_ptr<RedisSubscriber> RedisSubscriber::Create(boost::asio::io_context& io, RedisUrl url,
                                                         ServerLog& log) {
    return std::make_shared<RedisSubscriber>(Token{}, io, std::move(url), log);
}

RedisSubscriber::RedisSubscriber(Token, boost::asio::io_context& io, RedisUrl url, ServerLog& log)
    : _io(io), _connection(std::make_shared<RedisConnection>(io, std::move(url), log, "subscriber")) {}

RedisSubscriber::~RedisSubscriber() {
    // Only sets a flag, which the connection acts on at its next completion.
    _connection->Abandon();
}

void RedisSubscriber::Start() {
    std::weak_ptr<RedisSubscriber> weak = weak_from_this();
    RedisConnection::Handlers handlers;
    handlers.Ready = [weak] {
        if (auto self = weak.lock()) {
            self->Connected();
        }
    };
    handlers.Lost = [weak](const std::string&) {
        if (auto self = weak.lock()) {
            self->Change(State::Down);
        }
    };
    handlers.Push = [weak](const RedisReply& reply) {
        auto self = weak.lock();
        return self && self->Deliver(reply);
    };
    boost::asio::post(_io, [self = shared_from_this(), handlers = std::move(handlers)]() mutable {
        self->_connection->SetHandlers(std::move(handlers));
        self->_connection->Start();
    });
}

void RedisSubscriber::Stop() {
    boost::asio::post(_io, [self = shared_from_this()] {
        self->_connection->Stop("subscriber stopped");
        self->Change(State::Down);
    });
}

void RedisSubscriber::Subscribe(std::string channel) {
    boost::asio::post(_io, [self = shared_from_this(), channel = std::move(channel)] {
        // A channel already in the set is not subscribed twice. While the link is down the channel
        // is just remembered, and Connected sends it later.
        if (self->_channels.insert(channel).second && self->_connection->IsReady()) {
            self->SendSubscribe(channel, false);
        }
    });
}

void RedisSubscriber::Unsubscribe(std::string channel) {
    boost::asio::post(_io, [self = shared_from_this(), channel = std::move(channel)] {
        if (self->_channels.erase(channel) > 0 && self->_connection->IsReady()) {
            // Redis answers UNSUBSCRIBE as well, so the command needs its place in the queue even
            // though nobody wants the reply.
            RedisConnection::Callback ignore;
            if (!self->_connection->Send(RedisConnection::Format({"UNSUBSCRIBE", channel}), ignore)) {
                // Reconnecting also brings Redis in line, because the channel has already left the
                // set that Connected subscribes from.
                self->_connection->Drop("too much output waiting");
            }
        }
    });
}

void RedisSubscriber::Connected() {
    // With three channels this starts at 3 and the third confirmation makes the state Ready.
    // Channels added later are sent uncounted and do not affect it.
    _unconfirmed = _channels.size();
    if (_unconfirmed == 0) {
        Change(State::Ready);
        return;
    }
    for (const std::string& channel : _channels) {
        SendSubscribe(channel, true);
        // A refused Send has dropped the connection inside SendSubscribe; the next login starts
        // over with the full set.
        if (!_connection->IsReady()) {
            return;
        }
    }
}

void RedisSubscriber::SendSubscribe(const std::string& channel, bool counted) {
    // The callback waits inside the connection this object owns, so it must not keep the object
    // alive.
    std::weak_ptr<RedisSubscriber> weak = weak_from_this();
    RedisConnection::Callback confirmed = [weak, channel, counted](const RedisReply& reply) {
        auto self = weak.lock();
        // A connection already gone fails what it was waiting for; that is no refusal.
        if (!self || !self->_connection->IsReady()) {
            return;
        }
        if (reply.IsError()) {
            self->_connection->Drop("SUBSCRIBE refused: " + reply.Text);
        } else if (counted && self->_unconfirmed > 0 && --self->_unconfirmed == 0) {
            self->Change(State::Ready);
        }
    };
    if (!_connection->Send(RedisConnection::Format({"SUBSCRIBE", channel}), confirmed)) {
        _connection->Drop("too much output waiting");
    }
}

bool RedisSubscriber::Deliver(const RedisReply& reply) {
    // ["message", channel, payload] is what Redis pushes; anything else answers a command.
    if (reply.Type != RedisReply::Kind::Array || reply.Elements.size() != 3 ||
        reply.Elements[0].Type != RedisReply::Kind::String || reply.Elements[0].Text != "message") {
        return false;
    }
    const std::string& channel = reply.Elements[1].Text;
    // A message sent before an UNSUBSCRIBE took effect is not wanted any more.
    if (_messageHandler && _channels.contains(channel)) {
        _messageHandler(channel, reply.Elements[2].Text);
    }
    // True even when the message was not passed on: it answers no command, and false would let it
    // use up a waiting callback.
    return true;
}

void RedisSubscriber::Change(State state) {
    // Repeated failures while already Down do not call the handler again.
    if (_state.exchange(state) != state && _stateHandler) {
        _stateHandler(state);
    }
}

} // namespace Zarvek::Server
