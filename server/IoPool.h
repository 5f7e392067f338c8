#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace Zarvek::Server {

// The server's network threads: one I/O context per thread, each connection living on one of
// them (handed out in turn), so connections share no scheduler lock and their handlers never
// run concurrently with each other. Texts for a connection on another thread are posted to
// that connection's context. New connections are accepted on a context and thread of their
// own (see Accepting). Owned by the Server; Run blocks until Stop, and the thread that calls
// it looks after the others: it starts them, renews them (see Renew) and joins them.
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
    // Runs every context on a thread of its own until Stop.
    void Run();
    // Safe from any thread, also from a handler.
    void Stop();
    // Hands each connection context over to a new thread, one at a time, then gives freed
    // memory back to the system. The allocator keeps a cache of freed blocks for every thread
    // and only a thread's end empties it; after a burst of connections has closed, those few
    // hundred blocks lie scattered over pages that would otherwise be free, and keep about
    // two megabytes per thread resident. A context pauses while its old thread finishes the
    // handler it is in and ends; its connections, timers and queued handlers carry on where
    // they were. Safe from any thread, also from a handler; returns at once, and any number of
    // asks made while a renewal runs bring one more after it.
    void Renew();
    // Renewals done so far.
    std::size_t Renewals() const { return _renewals; }

private:
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    void RenewEach();

    std::vector<std::unique_ptr<boost::asio::io_context>> _contexts;
    std::vector<WorkGuard> _work;
    boost::asio::io_context _accepting{1};
    WorkGuard _acceptingWork = boost::asio::make_work_guard(_accepting);
    std::atomic<std::size_t> _next{0};

    // Touched only by the thread in Run.
    std::vector<std::thread> _threads;
    // Guard the asks to that thread.
    std::mutex _mutex;
    std::condition_variable _asked;
    bool _stopping = false;
    bool _renewAsked = false;
    std::atomic<std::size_t> _renewals{0};
};

} // namespace Zarvek::Server
