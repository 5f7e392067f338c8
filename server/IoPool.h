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
// that connection's context. Owned by the Server; Run blocks until Stop.
class IoPool {
public:
    explicit IoPool(std::size_t threads);

    boost::asio::io_context& First() { return *_contexts.front(); }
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
    std::atomic<std::size_t> _next{0};
};

} // namespace Zarvek::Server
