#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

namespace Zarvek::Bench {

// The baseline for the load generator: a bare Beast TLS WebSocket server that sends every
// message straight back, or, to two connections that have paired up, to both of them, with the same TLS
// setup, message limit and socket options as the game server and as many threads, each with a scheduler of
// its own as in the game server, but no rooms, no rules and no JSON. The ratio of the game server's figures
// to this one's shows what the game logic costs on top of the transport.
class EchoServer {
public:
    EchoServer(const std::string& certFile, const std::string& keyFile, std::size_t threads);
    ~EchoServer();

    // A connection whose first message starts with this pairs up with the one whose first
    // message is the same; both get it back once they are paired.
    static constexpr std::string_view PairGreeting = "pair:";
    // The connections waiting for their partner.
    struct Pairs;

    std::uint16_t Port() const { return _port; }
    // The processor time its threads have used so far, in seconds.
    double CpuSeconds();

private:
    void Accept();

    std::vector<std::unique_ptr<boost::asio::io_context>> _contexts;
    std::size_t _next = 0;
    boost::asio::ssl::context _tls{boost::asio::ssl::context::tls_server};
    std::unique_ptr<boost::asio::ip::tcp::acceptor> _acceptor;
    std::uint16_t _port = 0;
    std::vector<std::thread> _threads;
    std::unique_ptr<Pairs> _pairs;
};

} // namespace Zarvek::Bench
