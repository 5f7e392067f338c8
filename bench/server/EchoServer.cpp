#include "bench/server/EchoServer.h"

#include <pthread.h>
#include <time.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace Zarvek::Bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

// One echoing connection: read a message, write it back, repeat.
class EchoSession : public std::enable_shared_from_this<EchoSession> {
public:
    EchoSession(tcp::socket&& socket, net::ssl::context& tls) : _ws(std::move(socket), tls) {}

    void Run() {
        net::dispatch(_ws.get_executor(), [self = shared_from_this()] {
            self->_ws.next_layer().async_handshake(net::ssl::stream_base::server,
                                                   [self](beast::error_code ec) {
                                                       if (!ec) {
                                                           self->Accept();
                                                       }
                                                   });
        });
    }

private:
    void Accept() {
        _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        _ws.read_message_max(4096);
        _ws.async_accept([self = shared_from_this()](beast::error_code ec) {
            if (!ec) {
                self->Read();
            }
        });
    }

    void Read() {
        _ws.async_read(_buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                return;
            }
            self->_ws.text(self->_ws.got_text());
            self->_ws.async_write(self->_buffer.data(), [self](beast::error_code writeError, std::size_t) {
                if (writeError) {
                    return;
                }
                self->_buffer.consume(self->_buffer.size());
                self->Read();
            });
        });
    }

    websocket::stream<beast::ssl_stream<beast::tcp_stream>> _ws;
    beast::flat_buffer _buffer;
};

} // namespace

EchoServer::EchoServer(const std::string& certFile, const std::string& keyFile, std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) {
        _contexts.push_back(std::make_unique<net::io_context>(1));
    }
    _tls.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                     net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                     net::ssl::context::no_tlsv1_1);
    _tls.use_certificate_chain_file(certFile);
    _tls.use_private_key_file(keyFile, net::ssl::context::pem);
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    _acceptor = std::make_unique<tcp::acceptor>(*_contexts.front());
    _acceptor->open(endpoint.protocol());
    _acceptor->set_option(net::socket_base::reuse_address(true));
    _acceptor->bind(endpoint);
    _acceptor->listen(net::socket_base::max_listen_connections);
    _port = _acceptor->local_endpoint().port();
    Accept();
    for (auto& context : _contexts) {
        _threads.emplace_back([&io = *context] {
            auto work = net::make_work_guard(io);
            io.run();
        });
    }
}

EchoServer::~EchoServer() {
    for (auto& context : _contexts) {
        context->stop();
    }
    for (std::thread& t : _threads) {
        t.join();
    }
    _acceptor.reset();
}

double EchoServer::CpuSeconds() {
    double sum = 0;
    for (std::thread& t : _threads) {
        clockid_t clock{};
        timespec used{};
        if (pthread_getcpuclockid(t.native_handle(), &clock) == 0 && clock_gettime(clock, &used) == 0) {
            sum += static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
        }
    }
    return sum;
}

void EchoServer::Accept() {
    // Each connection on the next thread's scheduler, which only that thread runs: no strand.
    net::io_context& next = *_contexts[_next++ % _contexts.size()];
    _acceptor->async_accept(next, [this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            return;
        }
        boost::system::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<EchoSession>(std::move(socket), _tls)->Run();
        Accept();
    });
}

} // namespace Zarvek::Bench
