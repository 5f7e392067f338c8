/*
 * Builds a session directly on a TCP stream, with no TLS layer, and returns it already started.
 */
#include "server/PlainSessions.h"

#include <boost/beast/core/tcp_stream.hpp>

#include "server/Session.h"

namespace Zarvek::Server {

std::shared_ptr<Peer> PlainSessions::Start(const std::shared_ptr<SharedState>& state,
                                           const SessionSettings& settings, ConnectionId id,
                                           boost::asio::ip::tcp::socket&& socket) {
    auto session =
        std::make_shared<Session<boost::beast::tcp_stream>>(state, settings, id, std::move(socket));
    // Attached before Run, so the id is registered by the time the session starts working.
    state->Attach(id, session);
    session->Run();
    return session;
}

} // namespace Zarvek::Server
