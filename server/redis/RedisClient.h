#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "server/ServerLog.h"
#include "server/redis/RedisConnection.h"
#include "server/redis/RedisReply.h"
#include "server/redis/RedisUrl.h"

namespace Zarvek::Server {

// A node's connection to Redis for commands: one TCP connection on one io_context, commands
// pipelined in the order they are given, each callback run on that context with its reply. It
// reconnects by itself (100 ms doubling to 2 s) and logs in again each time. While it is not
// connected a command fails at once instead of waiting, so a node without Redis keeps serving
// what it can. Used by the cluster logic; Command may be called from any server thread.
class RedisClient : public std::enable_shared_from_this<RedisClient> {
public:
    // Connecting until the first connection is up; Down whenever one fails or an attempt does
    // not succeed (it keeps trying); Ready while connected and logged in.
    enum class State { Connecting, Ready, Down };
    using Callback = std::function<void(const RedisReply&)>;

    // Dropping the last reference closes the connection soon after (from any thread, also while
    // the io_context is being destroyed); Stop closes it at once.
    static std::shared_ptr<RedisClient> Create(boost::asio::io_context& io, RedisUrl url, ServerLog& log);
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // Both safe from any thread. After Stop the client stays down; commands waiting then get
    // Failure, and so does every later one.
    void Start();
    void Stop();
    // Safe from any thread. The callback runs on the client's io_context, never inside this
    // call. While not Ready it gets Failure("not connected"); commands in flight when the
    // connection drops get Failure("connection lost"). The callback may be empty.
    void Command(std::vector<std::string> args, Callback done = {});
    State CurrentState() const { return _state.load(); }
    // Set before Start; runs on the io thread at every change of CurrentState.
    void OnStateChange(std::function<void(State)> handler) { _stateHandler = std::move(handler); }
    // Connections made after the first, for metrics.
    std::uint64_t Reconnects() const { return _reconnects.load(); }

private:
    struct Token {};

public:
    RedisClient(Token, boost::asio::io_context& io, RedisUrl url, ServerLog& log);

private:
    void Change(State state);

    boost::asio::io_context& _io;
    std::shared_ptr<RedisConnection> _connection;
    std::function<void(State)> _stateHandler;
    std::atomic<State> _state{State::Connecting};
    std::atomic<std::uint64_t> _reconnects{0};
    bool _everReady = false;
};

} // namespace Zarvek::Server
