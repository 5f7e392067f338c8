#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/ServerLog.h"
#include "server/redis/RedisReply.h"
#include "server/redis/RedisReplyReader.h"
#include "server/redis/RedisUrl.h"

namespace Zarvek::Server {

// One TCP connection to Redis that keeps itself up: it connects, logs in (AUTH with the URL's
// user and password, SELECT its database, PING), pipelines formatted commands and matches each
// reply to its command in order. When the connection fails or cannot be made it fails what is
// waiting, tells its owner and tries again after 100 ms, doubling up to 2 s. An idle
// connection is PINGed every second and one that leaves a command unanswered for five seconds
// is treated as lost, so a frozen Redis is noticed too. The building block of RedisClient and
// RedisSubscriber, which post into its io_context: every method runs on that context's thread.
class RedisConnection : public std::enable_shared_from_this<RedisConnection> {
public:
    using Callback = std::function<void(const RedisReply&)>;
    struct Handlers {
        std::function<void()> Ready;                  // logged in; Send works
        std::function<void(const std::string&)> Lost; // a connection or an attempt failed
        std::function<bool(const RedisReply&)> Push;  // true: a message Redis sent on its own
    };

    // role names the connection in the log ("client", "subscriber").
    RedisConnection(boost::asio::io_context& io, RedisUrl url, ServerLog& log, std::string role);

    // Before Start.
    void SetHandlers(Handlers handlers) { _handlers = std::move(handlers); }
    void Start();
    // For good: waiting callbacks get Failure(reason); no handler runs after (they may still be
    // running this one, so they stay in place).
    void Stop(const std::string& reason);
    bool IsReady() const { return _ready; }
    // Safe from any thread, also while the io_context is being destroyed: the owner is gone,
    // and the connection stops at its next completion (within a couple of seconds, as a
    // timer always runs). Posting a stop instead would reach into a dying io_context.
    void Abandon() { _abandoned = true; }
    // Queues a command made by Format and takes done; false (done left with the caller) when
    // not ready or when too much output already waits for a Redis that does not read it.
    bool Send(std::string_view formatted, Callback& done);
    // Closes the connection as failed, to connect again after the backoff.
    void Drop(const std::string& reason);
    boost::asio::io_context& Io() { return _io; }

    // The command in Redis's wire format; empty when there is nothing to send.
    static std::string Format(const std::vector<std::string>& args);

private:
    using Clock = std::chrono::steady_clock;

    // True when a completion of this generation has nothing more to do; stops an abandoned
    // connection.
    bool Gone(std::uint64_t generation);
    void Attempt();
    void Connected(std::uint64_t generation);
    void LoggedIn(std::uint64_t generation);
    void Read(std::uint64_t generation);
    void Received(std::uint64_t generation, std::size_t bytes);
    void Queue(std::string_view formatted, Callback done);
    void Flush();
    void WatchHealth(std::uint64_t generation);
    void Fail(const std::string& reason);
    void Close();
    void FailPending(const std::string& text);

    boost::asio::io_context& _io;
    RedisUrl _url;
    ServerLog& _log;
    std::string _name; // role and redacted address, for the log
    Handlers _handlers;

    boost::asio::ip::tcp::resolver _resolver;
    boost::asio::ip::tcp::socket _socket;
    boost::asio::steady_timer _deadline; // connecting and logging in
    boost::asio::steady_timer _retry;
    boost::asio::steady_timer _health;

    // Counts connection attempts; a completion from an older one finds it changed and stops.
    std::uint64_t _generation = 0;
    std::atomic<bool> _abandoned{false};
    bool _started = false;
    bool _stopped = false;
    bool _ready = false;
    bool _writing = false;
    std::chrono::milliseconds _backoff;
    std::string _lastProblem;
    std::unique_ptr<RedisReplyReader> _reader;
    std::deque<Callback> _pending;
    std::string _output;
    Clock::time_point _lastProgress;
    std::array<char, 64 * 1024> _input{};
};

} // namespace Zarvek::Server
