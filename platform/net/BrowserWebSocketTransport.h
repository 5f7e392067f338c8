#pragma once

#include <memory>
#include <vector>

#include "platform/net/IWebSocketTransport.h"

namespace Zarvek::Platform {

class BrowserWebSocket;

// The browser build's transport: each socket is one of the page's WebSockets, its events
// running on the main thread. Stop aborts the sockets still alive, which detaches their event
// handlers.
class BrowserWebSocketTransport : public IWebSocketTransport {
public:
    ~BrowserWebSocketTransport() override;

    std::shared_ptr<IWebSocket> CreateSocket() override;
    void Stop() override;

private:
    std::vector<std::weak_ptr<BrowserWebSocket>> _sockets;
};

} // namespace Zarvek::Platform
