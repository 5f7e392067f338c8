/*
 * Echoes WebSocket messages over TLS on loopback, with one io_context per thread. Accept deals new
 * sockets out to the contexts in turn, and each session then runs its TLS handshake, its WebSocket
 * handshake and a read loop, answering through a write queue. A session's stream, queue and
 * partner are used on its own context's thread without a lock, so work for another session is
 * posted to that session's executor. The table of waiting sessions is shared by the threads and
 * guarded by its mutex.
 */
#include "bench/server/EchoServer.h"

#include <pthread.h>
#include <time.h>

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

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

class EchoSession;

} // namespace

// By the greeting both send.
struct EchoServer::Pairs {
    std::mutex Mutex;
    // Weak pointers, so waiting for a partner does not keep a closed connection alive. An expired
    // entry is replaced when the same greeting comes again.
    std::unordered_map<std::string, std::weak_ptr<EchoSession>> Waiting;
};

namespace {

using Pairs = EchoServer::Pairs;

// One echoing connection. Alone, it sends every message straight back. Paired, after a first
// message that starts with EchoServer::PairGreeting and names a partner, it sends every
// message to both: its own connection at once, the partner's on the partner's thread, the
// least any server must do for a room's move.
class EchoSession : public std::enable_shared_from_this<EchoSession> {
public:
    EchoSession(tcp::socket&& socket, net::ssl::context& tls, Pairs& pairs)
        : _ws(std::move(socket), tls), _pairs(pairs) {}

    void Run() {
        // Run is called from the accept handler on the first context's thread, so the dispatch
        // moves the start to the session's own thread. Each handler holds self, which keeps the
        // session alive while an operation is pending; when one fails and starts no other, the
        // session is freed.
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
    using Text = std::shared_ptr<const std::string>;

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
            // The text is copied out because the buffer is reused by the next read while writes
            // may still be pending. Sharing it lets both connections of a pair send one copy.
            auto text = std::make_shared<const std::string>(beast::buffers_to_string(self->_buffer.data()));
            self->_buffer.consume(self->_buffer.size());
            self->OnMessage(std::move(text));
            self->Read();
        });
    }

    void OnMessage(Text text) {
        // True for the first message alone, whatever it says, so a greeting sent later is echoed
        // like any other text.
        const bool first = !std::exchange(_greeted, true);
        if (first && text->starts_with(EchoServer::PairGreeting)) {
            return Meet(*text);
        }
        if (const auto peer = _peer.lock()) {
            net::post(peer->_ws.get_executor(), [peer, text] { peer->Send(text); });
        }
        Send(std::move(text));
    }

    // Pairs this connection with the one that sent the same greeting, each learning of the
    // other on its own thread, and tells both with the greeting once they are.
    void Meet(const std::string& greeting) {
        std::shared_ptr<EchoSession> partner;
        {
            // Held for the table alone and released before anything is sent. If A sends "pair:7"
            // it is stored and hears nothing yet; when B sends the same, B finds A and removes the
            // entry, so a third "pair:7" starts a new wait.
            std::lock_guard lock(_pairs.Mutex);
            std::weak_ptr<EchoSession>& waiting = _pairs.Waiting[greeting];
            partner = waiting.lock();
            if (!partner) {
                // First of the two, or the first one has gone since.
                waiting = weak_from_this();
                return;
            }
            _pairs.Waiting.erase(greeting);
        }
        const auto said = std::make_shared<const std::string>(greeting);
        _peer = partner;
        Send(said);
        // The partner is set before the greeting is sent, so a client that waits for the greeting
        // can count on its next message reaching both. B's later messages are posted after this
        // one, so A gets the greeting first.
        net::post(partner->_ws.get_executor(), [partner, self = shared_from_this(), said] {
            partner->_peer = self;
            partner->Send(said);
        });
    }

    void Send(Text text) {
        _queue.push_back(std::move(text));
        // A stream allows one write at a time. Size 1 means nothing was being written; otherwise
        // the running write's handler goes on to this text. The front stays queued until its write
        // ends, which keeps its bytes alive.
        if (_queue.size() == 1) {
            WriteNext();
        }
    }

    void WriteNext() {
        _ws.text(true);
        _ws.async_write(net::buffer(*_queue.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec) {
                                self->_queue.clear();
                                return;
                            }
                            self->_queue.pop_front();
                            if (!self->_queue.empty()) {
                                self->WriteNext();
                            }
                        });
    }

    websocket::stream<beast::ssl_stream<beast::tcp_stream>> _ws;
    beast::flat_buffer _buffer;
    Pairs& _pairs;
    bool _greeted = false;
    std::weak_ptr<EchoSession> _peer;
    std::deque<Text> _queue;
};

} // namespace

EchoServer::EchoServer(const std::string& certFile, const std::string& keyFile, std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) {
        // The hint of 1 matches the single thread that runs each context. At least one thread is
        // needed, since the acceptor uses the first context.
        _contexts.push_back(std::make_unique<net::io_context>(1));
    }
    _pairs = std::make_unique<Pairs>();
    _tls.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                     net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                     net::ssl::context::no_tlsv1_1);
    _tls.use_certificate_chain_file(certFile);
    _tls.use_private_key_file(keyFile, net::ssl::context::pem);
    // Port 0 lets the system choose a free port, which is read back once the socket is bound.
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
            // Without the guard, run would return at once on a context that has no connection yet,
            // and its thread would end.
            auto work = net::make_work_guard(io);
            io.run();
        });
    }
}

EchoServer::~EchoServer() {
    // Stopping makes run return despite the work guards. The joins come before any member is
    // destroyed, so no handler can still be using one.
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
        // Reads each thread's own processor clock, so time spent waiting does not count. A thread
        // whose clock cannot be read adds nothing.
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
        std::make_shared<EchoSession>(std::move(socket), _tls, *_pairs)->Run();
        Accept();
    });
}

} // namespace Zarvek::Bench
