#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/IoPool.h"
#include "server/SessionSettings.h"
#include "server/SharedState.h"

namespace Zarvek::Server {

// Accepts connections on one address, on the pool's accepting thread, and hands each to a new
// session (TLS, or plain when no TLS context is given) made on the pool's next thread. A connection beyond
// the server's caps (in all or from its address) is closed at once; out of file descriptors, it waits longer
// and longer before the next accept. Owned by the Server; runs until Stop.
class Listener : public std::enable_shared_from_this<Listener> {
public:
    // Throws boost::system::system_error when the address cannot be bound.
    Listener(IoPool& pool, const boost::asio::ip::tcp::endpoint& endpoint, std::shared_ptr<SharedState> state,
             SessionSettings settings, std::shared_ptr<boost::asio::ssl::context> tls);

    // The port actually bound (useful with port 0).
    std::uint16_t Port() const { return _acceptor.local_endpoint().port(); }
    void Run();
    void Stop();
    // New connections use tls from now on; connections already open keep theirs. Safe from
    // any thread.
    void ReplaceTls(std::shared_ptr<boost::asio::ssl::context> tls);

private:
    void Accept();
    void OnAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
    // Runs on the connection's own thread.
    void StartSession(ConnectionId id, boost::asio::ip::tcp::socket socket,
                      std::shared_ptr<boost::asio::ssl::context> tls);

    IoPool& _pool;
    boost::asio::ip::tcp::acceptor _acceptor;
    boost::asio::steady_timer _retry;
    std::shared_ptr<SharedState> _state;
    SessionSettings _settings;
    // Only touched on the acceptor's thread.
    std::shared_ptr<boost::asio::ssl::context> _tls;
    std::chrono::milliseconds _backoff{0};
    // Set by Stop on any thread; read by sessions starting on their own threads.
    std::atomic<bool> _stopped{false};
};

} // namespace Zarvek::Server
