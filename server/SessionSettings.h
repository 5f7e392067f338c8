#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "server/TrustedProxies.h"

namespace Zarvek::Server {

// The per-connection limits every session applies, taken from the command line once.
struct SessionSettings {
    static constexpr std::string_view Path = "/zarvek-competitive/ws";

    std::size_t MaxMessageBytes = 4096;
    double MessagesPerSecond = 20.0;
    double MessageBurst = 40.0;
    std::size_t SendQueueMessages = 64;
    std::chrono::seconds HandshakeTimeout{10};
    std::chrono::seconds IdleTimeout{60};
    // Peers whose connections start with a PROXY protocol header naming the client; the
    // listener reads it (within HandshakeTimeout) before the session starts.
    TrustedProxies Proxies;
};

} // namespace Zarvek::Server
