#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace Zarvek::Server {

// The server's network threads: one I/O context per thread, each connection living on one of
// them (handed out in turn), so connections share no scheduler lock and their handlers never
// run concurrently with each other. Texts for a connection on another thread are posted to
// that connection's context. New connections are accepted on a context and thread of their
// own (see Accepting). Owned by the Server; Run blocks until Stop.
class IoPool {
public:
    explicit IoPool(std::size_t threads);

    boost::asio::io_context& First() { return *_contexts.front(); }
    // Where connections are accepted, and nothing else runs. Accepting a socket makes the
    // reactor's record of it on the accepting thread's heap, and the reactor keeps that record
    // for reuse after the socket has closed. On a thread that also serves connections, these
    // records would sit among the connections' memory and keep most of its pages resident once
    // a burst of connections has gone; here they are packed together.
    boost::asio::io_context& Accepting() { return _accepting; }
    // The context for the next new connection.
    boost::asio::io_context& Next();
    // Runs every context on its own thread (this one included) until Stop.
    void Run();
    // Safe from any thread, also from a handler.
    void Stop();

private:
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    std::vector<std::unique_ptr<boost::asio::io_context>> _contexts;
    std::vector<WorkGuard> _work;
    boost::asio::io_context _accepting{1};
    WorkGuard _acceptingWork = boost::asio::make_work_guard(_accepting);
    std::atomic<std::size_t> _next{0};
};

} // namespace Zarvek::Server
