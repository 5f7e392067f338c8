/*
 * Creates browser sockets owned by their callers and tracks them through weak pointers, so that
 * Stop can abort those still alive.
 */
#include "platform/net/BrowserWebSocketTransport.h"

#include <algorithm>

#include "platform/net/BrowserWebSocket.h"

namespace Zarvek::Platform {

std::unique_ptr<IWebSocketTransport> IWebSocketTransport::Create(const TlsTrust&) {
    return std::make_unique<BrowserWebSocketTransport>();
}

BrowserWebSocketTransport::~BrowserWebSocketTransport() {
    Stop();
}

std::shared_ptr<IWebSocket> BrowserWebSocketTransport::CreateSocket() {
    // Dropping expired entries here keeps the list from growing with each reconnect.
    std::erase_if(_sockets, [](const std::weak_ptr<BrowserWebSocket>& socket) { return socket.expired(); });
    auto socket = std::make_shared<BrowserWebSocket>();
    _sockets.push_back(socket);
    return socket;
}

void BrowserWebSocketTransport::Stop() {
    // Abort runs completions, which may call CreateSocket and change _sockets, so the loop walks a
    // separate list.
    std::vector<std::weak_ptr<BrowserWebSocket>> sockets = std::move(_sockets);
    _sockets.clear();
    for (const std::weak_ptr<BrowserWebSocket>& weak : sockets) {
        if (std::shared_ptr<BrowserWebSocket> socket = weak.lock()) {
            socket->Abort();
        }
    }
}

} // namespace Zarvek::Platform
