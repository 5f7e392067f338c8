/*
 * Opens a TLS WebSocket connection to a server on loopback and carries text both ways. Connect
 * chains the TCP connection and the two handshakes, then starts the read loop and reports the
 * result once through done. Send queues texts that WriteNext writes one after another. The queue
 * has no lock, so Send must be called on the connection's executor, while Close posts itself
 * there.
 */
#include "bench/server/LoadConnection.h"

#include <openssl/ssl.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace Zarvek::Bench {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

LoadConnection::LoadConnection(net::any_io_executor strand, net::ssl::context& tls) : _ws(strand, tls) {}

void LoadConnection::Connect(std::uint16_t port, std::function<void(bool)> done, MessageHandler onMessage) {
    _onMessage = std::move(onMessage);
    _ws.next_layer().set_verify_callback(net::ssl::host_name_verification("localhost"));
    SSL_set_tlsext_host_name(_ws.next_layer().native_handle(), "localhost");
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), port);
    auto self = shared_from_this();
    // One limit of 30 seconds covers both the TCP connection and the TLS handshake. It is lifted
    // before the WebSocket handshake, or it would later cut off a working connection.
    beast::get_lowest_layer(_ws).expires_after(std::chrono::seconds(30));
    beast::get_lowest_layer(_ws).async_connect(endpoint, [self, port, done](beast::error_code ec) {
        if (ec) {
            return done(false);
        }
        beast::error_code ignored;
        beast::get_lowest_layer(self->_ws).socket().set_option(tcp::no_delay(true), ignored);
        self->_ws.next_layer().async_handshake(
            net::ssl::stream_base::client, [self, port, done](beast::error_code tls) {
                if (tls) {
                    return done(false);
                }
                beast::get_lowest_layer(self->_ws).expires_never();
                self->_ws.async_handshake("localhost:" + std::to_string(port), "/zarvek-competitive/ws",
                                          [self, done](beast::error_code ws) {
                                              if (ws) {
                                                  return done(false);
                                              }
                                              self->_ws.text(true);
                                              self->Read();
                                              done(true);
                                          });
            });
    });
}

void LoadConnection::Read() {
    _ws.async_read(_buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) {
            return;
        }
        const auto data = self->_buffer.cdata();
        if (self->_onMessage) {
            // The view points into the read buffer and is valid only during the call, so a handler
            // that keeps the text must copy it.
            self->_onMessage(std::string_view(static_cast<const char*>(data.data()), data.size()));
        }
        self->_buffer.consume(self->_buffer.size());
        self->Read();
    });
}

void LoadConnection::Send(std::string text) {
    _queue.push_back(std::move(text));
    WriteNext();
}

void LoadConnection::WriteNext() {
    if (_writing || _queue.empty()) {
        return;
    }
    _writing = true;
    // The text stays at the front until its write ends, because the operation uses its bytes.
    // Adding to the back of a deque does not move it.
    _ws.async_write(net::buffer(_queue.front()),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        self->_writing = false;
                        if (ec) {
                            self->_queue.clear();
                            return;
                        }
                        self->_queue.pop_front();
                        self->WriteNext();
                    });
}

void LoadConnection::Close() {
    // Posting also lets a message handler call this: the handler is cleared after it has returned,
    // not while it runs.
    net::post(_ws.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        beast::get_lowest_layer(self->_ws).socket().close(ignored);
        // The handler usually holds the room that holds this connection; letting it go breaks
        // that cycle, so both are freed once their last operations have ended.
        self->_onMessage = nullptr;
    });
}

} // namespace Zarvek::Bench
