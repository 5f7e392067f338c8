#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/ProxyHeader.h"

namespace Zarvek::Server {

// Reads the PROXY protocol header a trusted load balancer sends first on a connection, before
// any TLS: never more bytes than ProxyHeader says the header still has, so what follows it is
// left in the socket for the session. The Listener starts one for each connection from a
// trusted peer; it runs on the socket's own thread and ends by handing the socket back with the
// client's address (the peer's own for a health check), or with nothing when no valid header
// came within the timeout.
class ProxyHeaderReader : public std::enable_shared_from_this<ProxyHeaderReader> {
public:
    // client: the address the connection is to count under, or nothing (error says why, or is
    // empty when the peer just left).
    using Done = std::function<void(std::optional<boost::asio::ip::address> client, const std::string& error,
                                    boost::asio::ip::tcp::socket socket)>;

    static void Start(boost::asio::ip::tcp::socket socket, const boost::asio::ip::address& peer,
                      std::chrono::steady_clock::duration timeout, Done done);

    ProxyHeaderReader(boost::asio::ip::tcp::socket socket, const boost::asio::ip::address& peer, Done done);

private:
    void Read(std::size_t need);
    void Finish(std::optional<boost::asio::ip::address> client, const std::string& error);

    boost::asio::ip::tcp::socket _socket;
    boost::asio::steady_timer _deadline;
    boost::asio::ip::address _peer;
    Done _done;
    std::array<std::uint8_t, std::max(ProxyHeader::MaxTextBytes, ProxyHeader::MaxBinaryBytes)> _bytes{};
    std::size_t _size = 0;
    bool _finished = false;
    bool _timedOut = false;
};

} // namespace Zarvek::Server
