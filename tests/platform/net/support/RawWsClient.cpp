/*
 * Drives an asynchronous Beast stream as if it were blocking: each operation starts with a handler
 * that sets a flag, then the calling thread runs the shared _io until that flag is set or time is
 * up. Nothing progresses between calls, since _io runs only inside them. Connect must succeed
 * before anything can be sent, and the receive buffer and prelude must be set before it. A failed
 * or late send closes the socket, whereas a late read stays pending for the next Read.
 */
#include "tests/platform/net/support/RawWsClient.h"

#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace Zarvek::Testing {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

RawWsClient::RawWsClient(const std::string& caFile) {
    _tls.set_verify_mode(net::ssl::verify_peer);
    _tls.load_verify_file(caFile);
}

RawWsClient::~RawWsClient() {
    Abort();
}

bool RawWsClient::RunUntil(const bool& done, Duration timeout) {
    // A context that ran out of work stays stopped, and without this restart the loop would spin
    // without running any handler.
    _io.restart();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // The handler that ran may belong to another operation, such as a pending read, so done is
        // checked again after each one.
        _io.run_one_until(deadline);
    }
    if (done) {
        return true;
    }
    // The callers' handlers hold references to their local variables. Closing the socket cancels
    // the operations, and the short run below lets those handlers finish before the locals
    // disappear.
    Abort();
    _io.restart();
    _io.run_for(std::chrono::seconds(2));
    return false;
}

void RawWsClient::Abort() {
    if (_ws) {
        boost::system::error_code ignored;
        beast::get_lowest_layer(*_ws).socket().close(ignored);
    }
    _open = false;
}

bool RawWsClient::Connect(std::uint16_t port, const std::string& target, Duration timeout) {
    // Each connection gets a new stream, because TLS and WebSocket state cannot be reused after a
    // close.
    _ws.emplace(_io, _tls);
    // The chain check alone would accept any certificate from the CA. This also requires the name
    // localhost, although the socket connects to 127.0.0.1.
    _ws->next_layer().set_verify_callback(net::ssl::host_name_verification("localhost"));
    SSL_set_tlsext_host_name(_ws->next_layer().native_handle(), "localhost");
    bool done = false;
    boost::system::error_code result;
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), port);
    // The socket is opened by hand because the buffer size has to be set before connecting, when
    // TCP negotiates its window scaling.
    if (_receiveBuffer > 0) {
        auto& socket = beast::get_lowest_layer(*_ws).socket();
        socket.open(tcp::v4());
        socket.set_option(net::socket_base::receive_buffer_size(_receiveBuffer));
    }
    beast::get_lowest_layer(*_ws).async_connect(endpoint, [&](boost::system::error_code ec) {
        if (!ec && !_prelude.empty()) {
            // Goes out in plain text ahead of the TLS handshake. A write error lands in ec, so the
            // check below covers both connecting and writing.
            net::write(beast::get_lowest_layer(*_ws).socket(), net::buffer(_prelude), ec);
        }
        if (ec) {
            result = ec;
            done = true;
            return;
        }
        _ws->next_layer().async_handshake(
            net::ssl::stream_base::client, [&](boost::system::error_code tlsError) {
                if (tlsError) {
                    result = tlsError;
                    done = true;
                    return;
                }
                _ws->async_handshake("localhost:" + std::to_string(port), target,
                                     [&](boost::system::error_code wsError) {
                                         result = wsError;
                                         done = true;
                                     });
            });
    });
    if (!RunUntil(done, timeout) || result) {
        _lastError = result ? result.message() : "timed out";
        Abort();
        return false;
    }
    _ws->text(true);
    _open = true;
    return true;
}

bool RawWsClient::Send(std::string_view text, Duration timeout) {
    if (!_open) {
        return false;
    }
    bool done = false;
    boost::system::error_code result;
    _ws->async_write(net::buffer(text.data(), text.size()), [&](boost::system::error_code ec, std::size_t) {
        result = ec;
        done = true;
    });
    if (!RunUntil(done, timeout) || result) {
        _lastError = result ? result.message() : "timed out";
        Abort();
        return false;
    }
    return true;
}

bool RawWsClient::SendBinary(std::string_view bytes, Duration timeout) {
    if (!_open) {
        return false;
    }
    // The message type is a setting of the stream, so it is switched back after the send to keep
    // later Send calls textual.
    _ws->binary(true);
    const bool sent = Send(bytes, timeout);
    if (_ws) {
        _ws->text(true);
    }
    return sent;
}

bool RawWsClient::SendRaw(std::string_view bytes, Duration timeout) {
    if (!_open) {
        return false;
    }
    bool done = false;
    boost::system::error_code result;
    // Writing to the TLS layer still encrypts the bytes but adds no frame header or mask, so the
    // caller supplies both.
    net::async_write(_ws->next_layer(), net::buffer(bytes.data(), bytes.size()),
                     [&](boost::system::error_code ec, std::size_t) {
                         result = ec;
                         done = true;
                     });
    if (!RunUntil(done, timeout) || result) {
        _lastError = result ? result.message() : "timed out";
        Abort();
        return false;
    }
    return true;
}

bool RawWsClient::SendInFrames(std::string_view text, std::size_t frameBytes, Duration timeout) {
    while (_open) {
        const std::size_t length = std::min(frameBytes, text.size());
        // Ten bytes with frameBytes 4 go out as 4, 4 and 2, with only the third marked final.
        // Empty text gives one empty final frame.
        const bool last = length == text.size();
        bool done = false;
        boost::system::error_code result;
        _ws->async_write_some(last, net::buffer(text.data(), length),
                              [&](boost::system::error_code ec, std::size_t) {
                                  result = ec;
                                  done = true;
                              });
        if (!RunUntil(done, timeout) || result) {
            _lastError = result ? result.message() : "timed out";
            Abort();
            return false;
        }
        text.remove_prefix(length);
        if (last) {
            return true;
        }
    }
    return false;
}

void RawWsClient::StartRead() {
    // Beast allows one outstanding read per stream, and a finished result must be collected before
    // another read can replace it.
    if (_readPending || _readDone || !_ws) {
        return;
    }
    _readPending = true;
    _readDone = false;
    _ws->async_read(_buffer, [this](boost::system::error_code ec, std::size_t) {
        _readPending = false;
        _readDone = true;
        if (ec) {
            _lastError = ec.message();
            // A closing frame was read, even if answering it failed afterwards.
            if (_ws->reason().code != beast::websocket::close_code::none) {
                _closeCode = static_cast<int>(_ws->reason().code);
            }
            _readMessage.reset();
            _open = false;
            return;
        }
        _readMessage = beast::buffers_to_string(_buffer.data());
        // async_read appends to the buffer, so the old message is removed or it would prefix the
        // next one.
        _buffer.consume(_buffer.size());
    });
}

std::optional<std::string> RawWsClient::Read(Duration timeout) {
    // A read left pending earlier may have completed while a send was running the context; its
    // result is then returned without waiting.
    if (!_readDone) {
        // With the connection down, a read still pending is run on so that its handler can report
        // the end.
        if (!_open && !_readPending) {
            return std::nullopt;
        }
        StartRead();
        _io.restart();
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!_readDone && std::chrono::steady_clock::now() < deadline) {
            _io.run_one_until(deadline);
        }
        if (!_readDone) {
            // Still waiting; the read stays pending for the next call.
            return std::nullopt;
        }
    }
    // Collecting the result clears the flag, which lets the next call start a new read.
    _readDone = false;
    return std::exchange(_readMessage, std::nullopt);
}

bool RawWsClient::WaitClosed(Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // An empty result can mean a timeout or the end of the connection, so the flags decide.
        // The messages share one time budget: after one at 2 of 5 seconds, the next read gets 3.
        if (!Read(std::chrono::duration_cast<Duration>(deadline - std::chrono::steady_clock::now())) &&
            !_open && !_readPending) {
            return true;
        }
    }
    return !_open && !_readPending;
}

} // namespace Zarvek::Testing
