#include "server/IoPool.h"

#include <malloc.h>

#include <future>
#include <system_error>

namespace Zarvek::Server {

IoPool::IoPool(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) {
        _contexts.push_back(std::make_unique<boost::asio::io_context>(1));
        _work.push_back(boost::asio::make_work_guard(*_contexts.back()));
    }
}

boost::asio::io_context& IoPool::Next() {
    return *_contexts[_next++ % _contexts.size()];
}

void IoPool::Run() {
    std::thread accepting([this] { _accepting.run(); });
    for (auto& context : _contexts) {
        _threads.emplace_back([io = context.get()] { io->run(); });
    }
    std::unique_lock lock(_mutex);
    for (;;) {
        _asked.wait(lock, [this] { return _stopping || _renewAsked; });
        if (_stopping) {
            break;
        }
        _renewAsked = false;
        lock.unlock();
        RenewEach();
        lock.lock();
    }
    lock.unlock();
    for (std::thread& t : _threads) {
        t.join();
    }
    _threads.clear();
    accepting.join();
}

void IoPool::Stop() {
    {
        // Under the lock, so that a renewal cannot restart a context after this has stopped it.
        std::lock_guard lock(_mutex);
        _stopping = true;
        for (auto& context : _contexts) {
            context->stop();
        }
        _accepting.stop();
    }
    _asked.notify_all();
}

void IoPool::Renew() {
    {
        std::lock_guard lock(_mutex);
        _renewAsked = true;
    }
    _asked.notify_all();
}

void IoPool::RenewEach() {
    for (std::size_t i = 0; i < _contexts.size(); ++i) {
        boost::asio::io_context& io = *_contexts[i];
        // The new thread exists before the old one is let go: when no thread can be made, the
        // old one simply goes on.
        std::promise<void> gate;
        std::thread next;
        try {
            next = std::thread([&io, go = gate.get_future()] {
                go.wait();
                io.run();
            });
        } catch (const std::system_error&) {
            continue;
        }
        io.stop();
        // The old thread's cache goes back to the allocator as the thread ends.
        _threads[i].join();
        _threads[i] = std::move(next);
        {
            // A context stopped for good stays stopped, and its new thread returns at once.
            std::lock_guard lock(_mutex);
            if (!_stopping) {
                io.restart();
            }
        }
        gate.set_value();
    }
    malloc_trim(0);
    ++_renewals;
}

} // namespace Zarvek::Server
