#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include <boost/asio/ssl/context.hpp>

#include "platform/net/IWebSocketTransport.h"
#include "platform/net/IoThread.h"

namespace Zarvek::Platform {

// The desktop's transport: secure WebSockets over Boost.Beast and OpenSSL on one network I/O
// thread, sharing one TLS context that trusts the system store plus the trust's extra CA. The
// context is made again for a new socket when the extra CA file appeared, changed or went
// since the last one, so a game started before its development CA was made still connects.
class BeastWebSocketTransport : public IWebSocketTransport {
public:
    explicit BeastWebSocketTransport(const TlsTrust& trust);
    ~BeastWebSocketTransport() override;

    std::shared_ptr<IWebSocket> CreateSocket() override;
    void Stop() override;

    static std::shared_ptr<boost::asio::ssl::context> MakeTlsContext(const TlsTrust& trust);

private:
    // The extra CA file's last change, or nothing while it does not exist (or none is set).
    std::optional<std::filesystem::file_time_type> CaStamp() const;

    // Declared first so that it is destroyed last: a handler still queued may hold the context.
    IoThread _io;
    TlsTrust _trust;
    std::optional<std::filesystem::file_time_type> _caStamp;
    std::shared_ptr<boost::asio::ssl::context> _tls;
};

} // namespace Zarvek::Platform
