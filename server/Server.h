#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>

#include "server/IoPool.h"
#include "server/Listener.h"
#include "server/ServerLog.h"
#include "server/ServerOptions.h"
#include "server/SharedState.h"

namespace Zarvek::Server {

// The running game server: the network threads, the TLS context made from the
// certificate and key files, the shared state and the listener. main builds one, prints the
// bound port and calls Run, which returns after SIGINT or SIGTERM.
class Server {
public:
    // Throws std::runtime_error (with a message fit for the operator) when the certificate,
    // the key or the address cannot be used.
    Server(const ServerOptions& options, ServerLog& log);

    std::uint16_t Port() const { return _listener->Port(); }
    void Run();

private:
    static boost::asio::ssl::context MakeTls(const ServerOptions& options);

    ServerOptions _options;
    IoPool _pool;
    std::optional<boost::asio::ssl::context> _tls;
    std::shared_ptr<SharedState> _state;
    std::shared_ptr<Listener> _listener;
    boost::asio::signal_set _signals;
};

} // namespace Zarvek::Server
