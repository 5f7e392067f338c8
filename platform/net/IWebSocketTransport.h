#pragma once

#include <memory>

#include "platform/net/IWebSocket.h"
#include "platform/net/TlsTrust.h"

namespace Zarvek::Platform {

// Makes the WebSocket connections of one client and runs their completions: on the desktop a
// network I/O thread with a TLS context built from the trust settings, in a browser the page's
// own WebSockets (the browser does TLS and checks certificates against its own store, so the
// trust settings do not apply there). Owned by the net client; each build links one backend,
// which defines Create.
class IWebSocketTransport {
public:
    static std::unique_ptr<IWebSocketTransport> Create(const TlsTrust& trust);

    virtual ~IWebSocketTransport() = default;

    // A new, unconnected socket.
    virtual std::shared_ptr<IWebSocket> CreateSocket() = 0;
    // After it returns no completion of this transport runs any more; safe to call more than
    // once.
    virtual void Stop() = 0;
};

} // namespace Zarvek::Platform
