#include "server/IoPool.h"

#include <thread>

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
    std::vector<std::thread> threads;
    threads.emplace_back([this] { _accepting.run(); });
    for (std::size_t i = 1; i < _contexts.size(); ++i) {
        threads.emplace_back([context = _contexts[i].get()] { context->run(); });
    }
    _contexts.front()->run();
    for (std::thread& t : threads) {
        t.join();
    }
}

void IoPool::Stop() {
    for (auto& context : _contexts) {
        context->stop();
    }
    _accepting.stop();
}

} // namespace Zarvek::Server
