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

#include "platform/net/IWebSocket.h"
#include "platform/net/WebSocketUrl.h"

namespace Zarvek::Platform {

// One secure WebSocket client connection over Boost.Beast (TLS with certificate and host-name
// verification, SNI), driven asynchronously on an I/O thread: the desktop's IWebSocket. Its
// completions run on the I/O thread. Every call is thread-safe.
class WebSocketClient : public IWebSocket, public std::enable_shared_from_this<WebSocketClient> {
public:
    // Time allowed for the TCP connect, the TLS handshake and the upgrade together.
    static constexpr std::chrono::seconds ConnectTimeout{10};

    static std::shared_ptr<WebSocketClient> Create(boost::asio::io_context& io,
                                                   std::shared_ptr<boost::asio::ssl::context> tls);

    State GetState() const override { return _state.load(); }
    std::string CloseReason() const override;

    void ConnectAsync(std::string url, Completion done) override;
    void ReceiveAsync(std::span<char> buffer, ReceiveCompletion done) override;
    void SendAsync(std::string text, Completion done) override;
    void Abort() override;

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
