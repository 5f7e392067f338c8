#include "server/Listener.h"

#include <chrono>
#include <cstddef>
#include <memory_resource>

#include "server/LeanTlsStream.h"
#include "server/NetErrors.h"
#include "server/PlainSessions.h"
#include "server/ProxyHeaderReader.h"
#include "server/Session.h"

namespace Zarvek::Server {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

namespace {

// How long the listener pauses after a failed accept before trying again, so a persistent
// failure does not spin. Out of file descriptors, it backs off further each time (up to a
// second) until an accept succeeds: descriptors come back only as connections end.
constexpr auto AcceptRetryDelay = std::chrono::milliseconds(50);
constexpr auto MaxAcceptRetryDelay = std::chrono::milliseconds(1000);

bool OutOfDescriptors(const boost::system::error_code& ec) {
    return ec == boost::system::errc::too_many_files_open ||
           ec == boost::system::errc::too_many_files_open_in_system ||
           ec == boost::system::errc::not_enough_memory || ec == boost::system::errc::no_buffer_space;
}

// A posted handler whose operation is allocated from Memory instead of the posting thread's heap.
template <class Function> struct PooledHandler {
    using allocator_type = std::pmr::polymorphic_allocator<std::byte>;

    Function Call;
    std::pmr::memory_resource* Memory;

    allocator_type get_allocator() const noexcept { return allocator_type(Memory); }
    void operator()() { Call(); }
};

} // namespace

Listener::Listener(IoPool& pool, const tcp::endpoint& endpoint, std::shared_ptr<SharedState> state,
                   SessionSettings settings, std::shared_ptr<net::ssl::context> tls)
    : _pool(pool), _acceptor(pool.Accepting()), _retry(pool.Accepting()), _state(std::move(state)),
      _settings(settings), _tls(std::move(tls)) {
    _acceptor.open(endpoint.protocol());
    _acceptor.set_option(net::socket_base::reuse_address(true));
    _acceptor.bind(endpoint);
    _acceptor.listen(net::socket_base::max_listen_connections);
}

void Listener::Run() {
    Accept();
}

void Listener::Stop() {
    _stopped = true;
    net::post(_acceptor.get_executor(), [self = shared_from_this()] {
        boost::system::error_code ignored;
        self->_acceptor.close(ignored);
        self->_retry.cancel();
    });
}

void Listener::ReplaceTls(std::shared_ptr<net::ssl::context> tls) {
    net::post(_acceptor.get_executor(),
              [self = shared_from_this(), tls = std::move(tls)]() mutable { self->_tls = std::move(tls); });
}

void Listener::Accept() {
    // Each connection's context is run by a single thread, so its handlers need no strand.
    _acceptor.async_accept(_pool.Next(), beast::bind_front_handler(&Listener::OnAccept, shared_from_this()));
}

void Listener::OnAccept(boost::system::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !_acceptor.is_open()) {
        return;
    }
    if (ec) {
        if (OutOfDescriptors(ec)) {
            // Counted and logged once per interval with the other refusals, not per attempt.
            _state->Refused(SharedState::Refusal::NoDescriptors);
            _backoff = std::min(_backoff == std::chrono::milliseconds(0) ? AcceptRetryDelay : _backoff * 2,
                                MaxAcceptRetryDelay);
        } else {
            if (!NetErrors::IsRoutine(ec)) {
                _state->Log().Line(std::string("accept: ") + ec.message());
            }
            _backoff = AcceptRetryDelay;
        }
        _retry.expires_after(_backoff);
        _retry.async_wait([self = shared_from_this()](boost::system::error_code waitError) {
            if (!waitError) {
                self->Accept();
            }
        });
        return;
    }
    _backoff = std::chrono::milliseconds(0);
    HandOver(std::move(socket));
    Accept();
}

void Listener::HandOver(tcp::socket socket) {
    // Everything else about the connection happens on its own thread, so that this thread
    // allocates nothing for it but the reactor's record of its socket (made as it was accepted).
    // Those records are kept for reuse and never freed; anything else allocated here would sit
    // between them and keep the pages of a burst of connections resident after it has closed.
    // So the hand-off comes from a pool of its own, and goes to the thread's scheduler directly:
    // the socket's type-erased executor would wrap it in memory from this thread's heap.
    net::io_context::executor_type executor = *socket.get_executor().target<net::io_context::executor_type>();
    net::post(executor,
              PooledHandler{[self = shared_from_this(), tls = _tls, socket = std::move(socket)]() mutable {
                                self->Arrive(std::move(socket), std::move(tls));
                            },
                            &_handOffs});
}

void Listener::Arrive(tcp::socket socket, std::shared_ptr<net::ssl::context> tls) {
    boost::system::error_code peerError;
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    if (!peerError && _settings.Proxies.Contains(peer.address())) {
        ReadProxyHeader(std::move(socket), peer.address(), std::move(tls));
    } else {
        Admit(std::move(socket), peerError ? std::nullopt : std::optional(peer.address()), std::move(tls));
    }
}

void Listener::ReadProxyHeader(tcp::socket socket, const net::ip::address& peer,
                               std::shared_ptr<net::ssl::context> tls) {
    // Not counted as a connection until the header says whose it is; only a trusted balancer
    // gets here, and each such connection ends within the timeout.
    ProxyHeaderReader::Start(
        std::move(socket), peer, _settings.HandshakeTimeout,
        [self = shared_from_this(), tls = std::move(tls),
         peer](std::optional<net::ip::address> client, const std::string& error, tcp::socket socket) {
            if (!client) {
                self->_state->Stats().CountHandshakeFailure(Metrics::Handshake::ProxyHeader);
                if (!self->_stopped && !error.empty()) {
                    self->_state->Log().Line("connection from " + peer.to_string() + ": " + error);
                }
                boost::system::error_code ignored;
                socket.close(ignored);
                return;
            }
            self->Admit(std::move(socket), client, tls);
        });
}

void Listener::Admit(tcp::socket socket, const std::optional<net::ip::address>& client,
                     std::shared_ptr<net::ssl::context> tls) {
    const std::optional<ConnectionId> id =
        client ? _state->Admit(SharedState::AddressKey(client->to_string())) : std::nullopt;
    if (!id) {
        _state->Stats().CountDrop(Metrics::Drop::ConnectionCap);
        boost::system::error_code ignored;
        socket.close(ignored);
        return;
    }
    // Moves are small and answered at once; waiting to batch them would only add latency.
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    StartSession(*id, std::move(socket), std::move(tls));
}

void Listener::StartSession(ConnectionId id, tcp::socket socket, std::shared_ptr<net::ssl::context> tls) {
    if (_stopped) {
        boost::system::error_code ignored;
        socket.close(ignored);
        _state->Leave(id);
        return;
    }
    std::shared_ptr<Peer> peer;
    if (tls != nullptr) {
        auto session =
            std::make_shared<Session<LeanTlsStream>>(_state, _settings, id, std::move(socket), *tls);
        session->HoldTls(std::move(tls));
        _state->Attach(id, session);
        session->Run();
        peer = std::move(session);
    } else {
        peer = PlainSessions::Start(_state, _settings, id, std::move(socket));
    }
    // A stop that began while the session was being made may have missed it.
    if (_stopped) {
        peer->Drop();
    }
}

} // namespace Zarvek::Server
