/*
 * Opens a connection as a chain of asynchronous steps (resolve, TCP connect, TLS handshake,
 * WebSocket upgrade), each started by the completion of the one before, with FinishConnect as the
 * common exit. The stream, the resolver and the connect completion are used on one strand and need
 * no lock. The state, the abort flag and the reason are shared with other threads, so they are
 * atomic or guarded by a mutex. Handlers hold a shared pointer to the client, which keeps it alive
 * while work is pending.
 */
#include "platform/net/WebSocketClient.h"

#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace Zarvek::Platform {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;

namespace {

constexpr const char* NotOpen = "The WebSocket is not open";
constexpr const char* Aborted = "The operation was aborted";

bool IsIpAddress(const std::string& host) {
    boost::system::error_code ec;
    net::ip::make_address(host, ec);
    return !ec;
}

} // namespace

std::shared_ptr<WebSocketClient> WebSocketClient::Create(net::io_context& io,
                                                         std::shared_ptr<net::ssl::context> tls) {
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr from the start because shared_from_this depends on it.
    return std::shared_ptr<WebSocketClient>(new WebSocketClient(io, std::move(tls)));
}

WebSocketClient::WebSocketClient(net::io_context& io, std::shared_ptr<net::ssl::context> tls)
    : _strand(net::make_strand(io)), _tls(std::move(tls)), _resolver(_strand), _ws(_strand, *_tls) {}

std::string WebSocketClient::CloseReason() const {
    std::lock_guard lock(_reasonMutex);
    return _reason;
}

// Several threads may try to end the connection at once, and the compare-exchange lets one of them
// win. A failed exchange reloads current, so the loop either tries again or sees an ended state
// and returns false, leaving the winner's reason alone.
bool WebSocketClient::End(State state, std::string reason) {
    State current = _state.load();
    while (current == State::None || current == State::Connecting || current == State::Open) {
        if (_state.compare_exchange_weak(current, state)) {
            std::lock_guard lock(_reasonMutex);
            _reason = std::move(reason);
            return true;
        }
    }
    return false;
}

void WebSocketClient::ConnectAsync(std::string url, Completion done) {
    // Set before dispatching, so a caller on another thread reads Connecting as soon as this
    // returns, even if the strand is busy.
    _state = State::Connecting;
    net::dispatch(_strand,
                  [self = shared_from_this(), url = std::move(url), done = std::move(done)]() mutable {
                      self->_connectDone = std::move(done);
                      std::string error;
                      std::optional<WebSocketUrl> parsed = WebSocketUrl::Parse(url, &error);
                      if (!parsed) {
                          return self->FinishConnect(error);
                      }
                      self->_url = std::move(*parsed);
                      self->Resolve();
                  });
}

void WebSocketClient::Resolve() {
    // The flag is never reset, so an Abort made before or just after ConnectAsync stops the
    // connect here, although ConnectAsync itself overwrote the state.
    if (_aborted) {
        return FinishConnect(Aborted);
    }
    _resolver.async_resolve(_url.Host, _url.Port,
                            beast::bind_front_handler(&WebSocketClient::OnResolved, shared_from_this()));
}

void WebSocketClient::OnResolved(boost::system::error_code ec, tcp::resolver::results_type results) {
    // Abort can come when a successful result is already queued, so the flag is tested along with
    // the error. It also takes precedence in the message, hiding whatever error the cancellation
    // produced.
    if (ec || _aborted) {
        return FinishConnect(_aborted ? Aborted : ec.message());
    }
    // This deadline is not renewed before the TLS handshake, so TCP connect and handshake share
    // its 10 seconds. Name resolution comes earlier and is not covered.
    beast::get_lowest_layer(_ws).expires_after(ConnectTimeout);
    beast::get_lowest_layer(_ws).async_connect(
        results, [self = shared_from_this()](boost::system::error_code connectError, const tcp::endpoint&) {
            self->OnTcpConnected(connectError);
        });
}

void WebSocketClient::OnTcpConnected(boost::system::error_code ec) {
    if (ec || _aborted) {
        return FinishConnect(_aborted ? Aborted : ec.message());
    }
    boost::system::error_code ignored;
    // Sends small messages at once instead of letting TCP gather them. The connection works
    // without it, so a failure is ignored.
    beast::get_lowest_layer(_ws).socket().set_option(tcp::no_delay(true), ignored);
    SSL* ssl = _ws.next_layer().native_handle();
    // SNI carries host names only; an address in it is not allowed.
    if (!IsIpAddress(_url.Host) && SSL_set_tlsext_host_name(ssl, _url.Host.c_str()) != 1) {
        return FinishConnect("Cannot set the TLS server name");
    }
    _ws.next_layer().set_verify_mode(net::ssl::verify_peer);
    // Checking the chain alone would accept a trusted certificate issued for some other host; this
    // callback also requires it to match the host in the URL.
    _ws.next_layer().set_verify_callback(net::ssl::host_name_verification(_url.Host));
    _ws.next_layer().async_handshake(
        net::ssl::stream_base::client,
        beast::bind_front_handler(&WebSocketClient::OnTlsHandshake, shared_from_this()));
}

void WebSocketClient::OnTlsHandshake(boost::system::error_code ec) {
    if (ec || _aborted) {
        return FinishConnect(_aborted ? Aborted : ec.message());
    }
    // The WebSocket stream has its own timers, and the TCP deadline would otherwise cut the
    // connection later. The upgrade gets a fresh 10 seconds, so it and the earlier steps can take
    // up to 20 seconds after resolution.
    beast::get_lowest_layer(_ws).expires_never();
    websocket::stream_base::timeout timeout =
        websocket::stream_base::timeout::suggested(beast::role_type::client);
    timeout.handshake_timeout = ConnectTimeout;
    _ws.set_option(timeout);
    _ws.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.set(beast::http::field::user_agent, "zarvek"); }));
    _ws.async_handshake(_url.HostHeader, _url.Target,
                        beast::bind_front_handler(&WebSocketClient::OnUpgraded, shared_from_this()));
}

void WebSocketClient::OnUpgraded(boost::system::error_code ec) {
    if (ec || _aborted) {
        return FinishConnect(_aborted ? Aborted : ec.message());
    }
    _ws.text(true);
    State expected = State::Connecting;
    // Another thread may abort between the test above and this line. A plain store would turn that
    // aborted connection back to Open; the exchange fails instead.
    if (!_state.compare_exchange_strong(expected, State::Open)) {
        return FinishConnect(Aborted);
    }
    FinishConnect(std::nullopt);
}

void WebSocketClient::FinishConnect(std::optional<std::string> error) {
    if (error) {
        // If Abort has already ended the connection, this changes nothing and the first reason
        // stays. The state is final before the completion below runs.
        End(State::Aborted, *error);
        CloseSocket();
    }
    Completion done = std::move(_connectDone);
    _connectDone = nullptr;
    if (done) {
        done(std::move(error));
    }
}

void WebSocketClient::ReceiveAsync(std::span<char> buffer, ReceiveCompletion done) {
    // Only the span is captured, not its bytes, so the caller's memory must stay valid until done
    // runs.
    net::dispatch(_strand, [self = shared_from_this(), buffer, done = std::move(done)]() mutable {
        if (self->GetState() != State::Open) {
            // The values are Bytes, EndOfMessage, IsClose and Error, in that order.
            return done({0, false, false, self->_aborted ? Aborted : NotOpen});
        }
        self->_ws.async_read_some(
            net::buffer(buffer.data(), buffer.size()),
            [self, done = std::move(done)](boost::system::error_code ec, std::size_t bytes) {
                // Beast reports this once the closing handshake is complete, so the socket needs
                // no closing here, unlike after other errors.
                if (ec == websocket::error::closed) {
                    self->End(State::Closed, "closed");
                    return done({0, true, true, std::nullopt});
                }
                if (ec) {
                    self->End(State::Aborted, ec.message());
                    self->CloseSocket();
                    return done({0, false, false, ec.message()});
                }
                // A read may return fewer bytes than the buffer holds. A 10,000-byte message with
                // a 4,096-byte buffer takes at least three receives, and only the last has
                // EndOfMessage set.
                done({bytes, self->_ws.is_message_done(), false, std::nullopt});
            });
    });
}

void WebSocketClient::SendAsync(std::string text, Completion done) {
    // The write refers to the characters until it completes. Holding the string by shared pointer
    // keeps their address fixed while the handler is moved, which a short string stored inside the
    // lambda would not.
    net::dispatch(_strand, [self = shared_from_this(), text = std::make_shared<std::string>(std::move(text)),
                            done = std::move(done)]() mutable {
        if (self->GetState() != State::Open) {
            return done(self->_aborted ? Aborted : NotOpen);
        }
        self->_ws.async_write(net::buffer(*text), [self, text, done = std::move(done)](
                                                      boost::system::error_code ec, std::size_t) {
            if (ec) {
                self->End(State::Aborted, ec.message());
                self->CloseSocket();
                return done(ec.message());
            }
            done(std::nullopt);
        });
    });
}

void WebSocketClient::Abort() {
    // Raised before the state changes, so a receive or send that finds the socket aborted reports
    // the abort rather than NotOpen.
    _aborted = true;
    End(State::Aborted, Aborted);
    // Applies even when End refused: a connection the peer had closed then reads Aborted but keeps
    // "closed" as its reason.
    _state = State::Aborted;
    // The resolver and socket may be touched only on the strand. Posting also means the closing
    // never runs inside Abort itself, even when a completion calls it.
    net::post(_strand, [self = shared_from_this()] {
        self->_resolver.cancel();
        self->CloseSocket();
    });
}

// Closes the TCP connection without a WebSocket or TLS goodbye, which makes pending reads and
// writes complete with an error. The open check lets several failure paths call it in turn.
void WebSocketClient::CloseSocket() {
    boost::system::error_code ignored;
    auto& socket = beast::get_lowest_layer(_ws).socket();
    if (socket.is_open()) {
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }
}

} // namespace Zarvek::Platform
