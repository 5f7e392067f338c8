#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "platform/net/WebSocketUrl.h"

namespace Zarvek::Platform {

// One secure WebSocket client connection (TLS with certificate and host-name verification,
// SNI), driven asynchronously on an I/O thread: connect, receive a part of a message, send
// one whole text message, abort. It plays the role a platform's WebSocket class plays for the
// net client: a state that any thread can read, completions that run on the I/O thread, and
// the reason the connection ended. Every call is thread-safe and returns at once. Callers keep
// at most one receive and one send outstanding (the net client's loop and send lock do).
class WebSocketClient : public std::enable_shared_from_this<WebSocketClient> {
public:
    // Where the connection stands. Closed: the peer closed it; Aborted: a failure or Abort.
    enum class State { None, Connecting, Open, Closed, Aborted };

    // A failure's message, or nothing on success.
    using Completion = std::function<void(std::optional<std::string> error)>;

    // What one receive brought: a part of a message, the closing frame, or a failure.
    struct ReceiveResult {
        std::size_t Bytes = 0;
        bool EndOfMessage = false;
        // The peer sent a closing frame; no bytes come with it.
        bool IsClose = false;
        std::optional<std::string> Error;
    };
    using ReceiveCompletion = std::function<void(ReceiveResult)>;

    // Time allowed for the TCP connect, the TLS handshake and the upgrade together.
    static constexpr std::chrono::seconds ConnectTimeout{10};

    static std::shared_ptr<WebSocketClient> Create(boost::asio::io_context& io,
                                                   std::shared_ptr<boost::asio::ssl::context> tls);

    State GetState() const { return _state.load(); }
    // Why the connection ended ("closed" when the peer closed it, else the failure's
    // message); empty while it has not ended.
    std::string CloseReason() const;

    // Moves to Connecting at once, then to Open or, on any failure, Aborted.
    void ConnectAsync(std::string url, Completion done);
    // Reads the next part of the current message into buffer, which must outlive the call.
    void ReceiveAsync(std::span<char> buffer, ReceiveCompletion done);
    // Sends text as one complete text message; fails at once when the socket is not open.
    void SendAsync(std::string text, Completion done);
    // Cancels everything pending and closes the socket; the state becomes Aborted. Pending
    // operations complete with an error.
    void Abort();

private:
    using Socket = boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    WebSocketClient(boost::asio::io_context& io, std::shared_ptr<boost::asio::ssl::context> tls);

    // The steps of a connect, in order.
    void Resolve();
    void OnResolved(boost::system::error_code ec, boost::asio::ip::tcp::resolver::results_type results);
    void OnTcpConnected(boost::system::error_code ec);
    void OnTlsHandshake(boost::system::error_code ec);
    void OnUpgraded(boost::system::error_code ec);
    void FinishConnect(std::optional<std::string> error);

    // Ends the connection in state with reason, unless it has already ended. True when this
    // call ended it.
    bool End(State state, std::string reason);
    void CloseSocket();

    Strand _strand;
    std::shared_ptr<boost::asio::ssl::context> _tls;
    boost::asio::ip::tcp::resolver _resolver;
    Socket _ws;
    std::atomic<State> _state{State::None};
    std::atomic<bool> _aborted{false};
    mutable std::mutex _reasonMutex;
    std::string _reason;
    WebSocketUrl _url;
    Completion _connectDone;
};

} // namespace Zarvek::Platform
