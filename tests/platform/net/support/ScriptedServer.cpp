#include "tests/platform/net/support/ScriptedServer.h"

#include <sys/socket.h>

#include <exception>

namespace Zarvek::Testing {

namespace net = boost::asio;
using tcp = net::ip::tcp;

ScriptedServer::ScriptedServer(const Certificate& certificate, Script script, Mode mode)
    : _script(std::move(script)), _mode(mode) {
    _tls.use_certificate_chain_file(certificate.CertFile);
    _tls.use_private_key_file(certificate.KeyFile, net::ssl::context::pem);
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    _acceptor.open(endpoint.protocol());
    _acceptor.bind(endpoint);
    _acceptor.listen();
    _port = _acceptor.local_endpoint().port();
    _acceptThread = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _stopped.notify_all();
    // Waking the blocking accept: a connection of our own that is dropped at once.
    {
        boost::system::error_code ignored;
        net::io_context io;
        tcp::socket wake(io);
        wake.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), _port), ignored);
    }
    _acceptThread.join();
    {
        std::lock_guard lock(_mutex);
        for (const Connection& c : _connections) {
            // shutdown(2) is safe from any thread and unblocks a read or write in progress.
            if (c.Fd >= 0) {
                ::shutdown(c.Fd, SHUT_RDWR);
            }
        }
    }
    // No new connections can appear any more, so the list is walked without the lock (the
    // connection threads take it when they end).
    for (Connection& c : _connections) {
        c.Thread.join();
    }
}

std::string ScriptedServer::Url(const std::string& host) const {
    return "wss://" + host + ":" + std::to_string(_port) + "/zarvek-competitive/ws";
}

void ScriptedServer::AcceptLoop() {
    while (!_stopping) {
        tcp::socket socket(_io);
        boost::system::error_code ec;
        _acceptor.accept(socket, ec);
        if (ec || _stopping) {
            continue;
        }
        ++_accepted;
        std::lock_guard lock(_mutex);
        Connection& c = _connections.emplace_back();
        c.Fd = socket.native_handle();
        c.Thread = std::thread([this, &c, s = std::move(socket)]() mutable { Serve(std::move(s), c); });
    }
}

void ScriptedServer::Serve(tcp::socket socket, Connection& connection) {
    // The descriptor is forgotten before the socket closes, so the destructor never shuts
    // down a number the system has handed out again.
    const auto forget = [&] {
        std::lock_guard lock(_mutex);
        connection.Fd = -1;
    };
    if (_mode == Mode::Stall) {
        std::unique_lock lock(_mutex);
        _stopped.wait(lock, [this] { return _stopping.load(); });
        connection.Fd = -1;
        return;
    }
    Ws ws(std::move(socket), _tls);
    try {
        ws.next_layer().handshake(net::ssl::stream_base::server);
        ws.accept();
        _script(ws);
    } catch (const std::exception&) {
        // The client went away or the test ended; either way this connection is over.
    }
    forget();
}

} // namespace Zarvek::Testing
