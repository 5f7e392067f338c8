#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>

#include "server/ServerLog.h"
#include "server/redis/RedisClient.h"
#include "server/redis/RedisConnection.h"
#include "server/redis/RedisUrl.h"

namespace Zarvek::Server {

// A node's second connection to Redis, in subscribe mode: it holds the set of channels the node
// listens on and subscribes to all of them again after every reconnect, so a Redis restart
// loses no listener. Each message on one of them reaches the message handler on the io
// context. Used by the cluster logic for the node's own channel; Subscribe and Unsubscribe may
// be called from any thread, before or after Start.
class RedisSubscriber : public std::enable_shared_from_this<RedisSubscriber> {
public:
    // Ready once connected and subscribed to every channel it had when it connected.
    using State = RedisClient::State;
    using MessageHandler = std::function<void(std::string_view channel, std::string_view payload)>;

    // Dropping the last reference closes the connection soon after (from any thread, also while
    // the io_context is being destroyed); Stop closes it at once.
    static std::shared_ptr<RedisSubscriber> Create(boost::asio::io_context& io, RedisUrl url, ServerLog& log);
    ~RedisSubscriber();
    RedisSubscriber(const RedisSubscriber&) = delete;
    RedisSubscriber& operator=(const RedisSubscriber&) = delete;

    void Subscribe(std::string channel);
    void Unsubscribe(std::string channel);
    // Both set before Start; they run on the io thread.
    void OnMessage(MessageHandler handler) { _messageHandler = std::move(handler); }
    void OnStateChange(std::function<void(State)> handler) { _stateHandler = std::move(handler); }
    // Safe from any thread; after Stop it stays down.
    void Start();
    void Stop();
    State CurrentState() const { return _state.load(); }

private:
    struct Token {};

public:
    RedisSubscriber(Token, boost::asio::io_context& io, RedisUrl url, ServerLog& log);

private:
    void Connected();
    // Sends SUBSCRIBE; counted: its confirmation is one of those Ready waits for.
    void SendSubscribe(const std::string& channel, bool counted);
    bool Deliver(const RedisReply& reply);
    void Change(State state);

    boost::asio::io_context& _io;
    std::shared_ptr<RedisConnection> _connection;
    MessageHandler _messageHandler;
    std::function<void(State)> _stateHandler;
    std::atomic<State> _state{State::Connecting};
    // Only touched on the io thread.
    std::set<std::string, std::less<>> _channels;
    std::size_t _unconfirmed = 0;
};

} // namespace Zarvek::Server
