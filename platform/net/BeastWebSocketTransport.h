#pragma once

#include <memory>

#include <boost/asio/ssl/context.hpp>

#include "platform/net/IWebSocketTransport.h"
#include "platform/net/IoThread.h"

namespace Zarvek::Platform {

// The desktop's transport: secure WebSockets over Boost.Beast and OpenSSL on one network I/O
// thread, sharing one TLS context that trusts the system store plus the trust's extra CA.
class BeastWebSocketTransport : public IWebSocketTransport {
public:
    explicit BeastWebSocketTransport(const TlsTrust& trust);
    ~BeastWebSocketTransport() override;

    std::shared_ptr<IWebSocket> CreateSocket() override;
    void Stop() override;

    static std::shared_ptr<boost::asio::ssl::context> MakeTlsContext(const TlsTrust& trust);

private:
    // Declared first so that it is destroyed last: a handler still queued may hold the context.
    IoThread _io;
    std::shared_ptr<boost::asio::ssl::context> _tls;
};

} // namespace Zarvek::Platform
