#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "tests/platform/net/support/TestCertificates.h"

namespace Zarvek::Testing {

// A TLS WebSocket server on 127.0.0.1 inside the test process whose every connection runs a
// script written with Beast's blocking calls: frame by frame writes, reads, closes. The net
// client tests use it for what a real game server never does on purpose (a message split
// across frames or inside a character, a close at a chosen moment, a handshake that never
// comes). Each connection gets its own thread; the destructor unblocks and joins them all.
class ScriptedServer {
public:
    using Ws = boost::beast::websocket::stream<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>>;
    using Script = std::function<void(Ws&)>;

    // How far the server goes with each connection.
    enum class Mode {
        // TLS and WebSocket handshakes, then the script.
        WebSocket,
        // Accepts the TCP connection and never answers, so the client hangs in its handshake.
        Stall,
    };

    // The certificate chain and key the server presents.
    struct Certificate {
        std::string CertFile;
        std::string KeyFile;
    };

    ScriptedServer(const Certificate& certificate, Script script, Mode mode = Mode::WebSocket);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::uint16_t Port() const { return _port; }
    // "wss://localhost:PORT/zarvek-competitive/ws".
    std::string Url(const std::string& host = "localhost") const;
    int Accepted() const { return _accepted.load(); }

private:
    // One accepted connection: its thread and socket descriptor (-1 once it has ended).
    struct Connection {
        std::thread Thread;
        int Fd = -1;
    };

    void AcceptLoop();
    void Serve(boost::asio::ip::tcp::socket socket, Connection& connection);

    boost::asio::ssl::context _tls{boost::asio::ssl::context::tls_server};
    Script _script;
    Mode _mode;
    boost::asio::io_context _io;
    boost::asio::ip::tcp::acceptor _acceptor{_io};
    std::uint16_t _port = 0;
    std::atomic<int> _accepted{0};
    std::atomic<bool> _stopping{false};
    std::mutex _mutex;
    std::condition_variable _stopped;
    std::list<Connection> _connections;
    std::thread _acceptThread;
};

} // namespace Zarvek::Testing
