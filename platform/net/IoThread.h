#pragma once

#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace Zarvek::Platform {

// One network I/O thread running its own Asio context until destruction. Connections post
// all their work to it; the destructor stops the context and joins the thread, so after it
// returns no handler of this thread runs any more (pending ones are destroyed unrun). Owned by
// the net client.
class IoThread {
public:
    IoThread();
    ~IoThread();
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    boost::asio::io_context& Context() { return _io; }
    // Stops and joins now; safe to call more than once.
    void Stop();

private:
    boost::asio::io_context _io{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> _work;
    std::thread _thread;
};

} // namespace Zarvek::Platform
