#pragma once

#include <memory>

#include <boost/asio/ip/tcp.hpp>

#include "server/Peer.h"
#include "server/SessionSettings.h"
#include "server/SharedState.h"

namespace Zarvek::Server {

// Sessions of a server that speaks plain WebSocket behind a TLS-terminating proxy (--plain).
// They are made in a source of their own, so that their code lies in one stretch of the
// executable, apart from the TLS sessions' code: a server runs one kind only, and pages of the
// other kind's code between its own would be read into memory with them.
class PlainSessions {
public:
    // The session, attached to the shared state and running.
    static std::shared_ptr<Peer> Start(const std::shared_ptr<SharedState>& state,
                                       const SessionSettings& settings, ConnectionId id,
                                       boost::asio::ip::tcp::socket&& socket);
};

} // namespace Zarvek::Server
