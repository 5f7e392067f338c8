#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "server/RoomManager.h"
#include "server/TrustedProxies.h"
#include "server/redis/RedisUrl.h"

namespace Zarvek::Server {

// Everything the server can be told on its command line (see CommandLine), with the defaults
// used for real hosting. The listener, the sessions and the room manager take their parts of it.
struct ServerOptions {
    std::string Address = "0.0.0.0";
    std::uint16_t Port = 8443;
    std::string CertificateFile;
    std::string KeyFile;
    // Plain WebSocket without TLS, for a TLS-terminating proxy in front; loopback only.
    bool Plain = false;
    std::size_t Threads = 1;
    // The operators' metrics endpoint (plain HTTP, loopback only); none without a port.
    std::optional<std::uint16_t> MetricsPort;
    std::string MetricsAddress = "127.0.0.1";
    // The cluster's Redis (--redis); a lone server without it.
    std::optional<RedisUrl> Redis;
    // This node's name in the cluster; made at random at start-up when not given.
    std::string NodeName;
    // Load balancers whose PROXY protocol header names the client (--proxy-from); none by default.
    TrustedProxies ProxyFrom;

    std::size_t MaxConnections = 20000;
    std::size_t MaxConnectionsPerAddress = 64;
    RoomManager::Limits Rooms;
    std::size_t MaxMessageBytes = 4096;
    double MessagesPerSecond = 20.0;
    double MessageBurst = 40.0;
    std::size_t SendQueueMessages = 64;
    std::chrono::seconds HandshakeTimeout{10};
    std::chrono::seconds IdleTimeout{60};
    // How long a stopping server waits for its connections to close before it exits.
    std::chrono::seconds ShutdownTimeout{5};
};

} // namespace Zarvek::Server
