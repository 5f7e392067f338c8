#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace Zarvek::Testing {

// A bare TLS WebSocket client for tests that talk to the server directly: it sends whatever
// bytes a test wants (garbage, floods, oversized frames) and reads answers with a time limit,
// all from the test's own thread. Every call is bounded by its timeout; nothing here can hang
// a test. It verifies the server's certificate against the given CA like the game does.
class RawWsClient {
public:
    using Duration = std::chrono::milliseconds;

    explicit RawWsClient(const std::string& caFile);
    ~RawWsClient();

    bool Connect(std::uint16_t port, const std::string& target = "/zarvek-competitive/ws",
                 Duration timeout = std::chrono::seconds(5));
    bool Send(std::string_view text, Duration timeout = std::chrono::seconds(5));
    // One message split into frames at the given byte offsets.
    bool SendInFrames(std::string_view text, std::size_t frameBytes,
                      Duration timeout = std::chrono::seconds(5));
    // One binary message.
    bool SendBinary(std::string_view bytes, Duration timeout = std::chrono::seconds(5));
    // Bytes written under the WebSocket layer, as they are: hand-made frames such as pings or
    // empty continuation frames, which the WebSocket layer would not send in bulk.
    bool SendRaw(std::string_view bytes, Duration timeout = std::chrono::seconds(5));
    // The close code the server sent, once the connection has ended with a closing frame.
    std::optional<int> CloseCode() const { return _closeCode; }
    // The next message, or nothing when none comes in time or the connection has ended.
    std::optional<std::string> Read(Duration timeout = std::chrono::seconds(5));
    // Reads (and discards) until the server ends the connection; false when it is still open
    // after timeout.
    bool WaitClosed(Duration timeout = std::chrono::seconds(5));
    bool IsOpen() const { return _open; }
    // A small socket receive buffer for the next Connect, to play a peer on a slow link.
    void SetReceiveBuffer(int bytes) { _receiveBuffer = bytes; }
    // Bytes the next Connect writes before the TLS handshake, as a load balancer's PROXY
    // header would be.
    void SetPrelude(std::string bytes) { _prelude = std::move(bytes); }
    // The error of the last failed operation.
    const std::string& LastError() const { return _lastError; }

private:
    using Ws = boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

    // Runs the context until done is true or timeout passes; on a timeout the connection is
    // torn down and the pending operations are run to their (failed) end.
    bool RunUntil(const bool& done, Duration timeout);
    void StartRead();
    void Abort();

    boost::asio::io_context _io;
    boost::asio::ssl::context _tls{boost::asio::ssl::context::tls_client};
    std::optional<Ws> _ws;
    boost::beast::flat_buffer _buffer;
    bool _open = false;
    bool _readPending = false;
    bool _readDone = false;
    std::optional<std::string> _readMessage;
    std::string _lastError;
    int _receiveBuffer = 0;
    std::string _prelude;
    std::optional<int> _closeCode;
};

} // namespace Zarvek::Testing
