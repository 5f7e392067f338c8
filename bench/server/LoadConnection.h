#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace Zarvek::Bench {

// One load-generator connection: a TLS WebSocket client on a room's strand that hands every
// message to its room and sends what the room asks, one write at a time. Built for many
// hundreds at once on a few threads, unlike the game's net client with its own thread each.
class LoadConnection : public std::enable_shared_from_this<LoadConnection> {
public:
    using MessageHandler = std::function<void(std::string_view)>;

    LoadConnection(boost::asio::any_io_executor strand, boost::asio::ssl::context& tls);

    // done(true) once the WebSocket is open; every message then goes to onMessage.
    void Connect(std::uint16_t port, std::function<void(bool)> done, MessageHandler onMessage);
    // Call on the room's strand.
    void Send(std::string text);
    // Closes the socket and drops the message handler; safe from any thread.
    void Close();

private:
    void Read();
    void WriteNext();

    boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>> _ws;
    boost::beast::flat_buffer _buffer;
    MessageHandler _onMessage;
    std::deque<std::string> _queue;
    bool _writing = false;
};

} // namespace Zarvek::Bench
