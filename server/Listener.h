#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/IoPool.h"
#include "server/SessionSettings.h"
#include "server/SharedState.h"

namespace Zarvek::Server {

// Accepts connections on one address, on the pool's accepting thread, and hands each to the
// pool's next thread, where everything else about it happens: a connection beyond the server's
// caps (in all or from its address) is closed at once, the others get a new session (TLS, or
// plain when no TLS context is given). Out of file descriptors, it waits longer and longer
// before the next accept. A connection from a trusted load balancer first has its PROXY
// header read (ProxyHeaderReader), and counts under the client address it names. Owned by the
// Server; runs until Stop.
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
    // On the acceptor's thread: passes a new connection to its own thread.
    void HandOver(boost::asio::ip::tcp::socket socket);
    // The rest runs on the connection's own thread.
    void Arrive(boost::asio::ip::tcp::socket socket, std::shared_ptr<boost::asio::ssl::context> tls);
    // A trusted balancer's connection: its PROXY header first, then Admit with the client it names.
    void ReadProxyHeader(boost::asio::ip::tcp::socket socket, const boost::asio::ip::address& peer,
                         std::shared_ptr<boost::asio::ssl::context> tls);
    // Counts the connection under the client's address (none when it is unknown: refused) and
    // starts its session.
    void Admit(boost::asio::ip::tcp::socket socket, const std::optional<boost::asio::ip::address>& client,
               std::shared_ptr<boost::asio::ssl::context> tls);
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
    // Hand-offs in flight from the acceptor to the connections' threads.
    std::pmr::synchronized_pool_resource _handOffs;
    // Set by Stop on any thread; read by sessions starting on their own threads.
    std::atomic<bool> _stopped{false};
};

} // namespace Zarvek::Server
