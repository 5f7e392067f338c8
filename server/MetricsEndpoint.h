#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/Metrics.h"

namespace Zarvek::Server {

// The operators' scrape address: plain HTTP on a loopback address, answering GET /metrics
// with the server's counters in the Prometheus text format and anything else with 404. Each
// connection gets one answer and is closed. It also samples the move counter once a second
// for the moves-per-second gauge. Owned by the Server; runs on one context until Stop.
class MetricsEndpoint : public std::enable_shared_from_this<MetricsEndpoint> {
public:
    using SnapshotSource = std::function<Metrics::Snapshot()>;

    // Throws boost::system::system_error when the address cannot be bound.
    MetricsEndpoint(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
                    Metrics& metrics, SnapshotSource snapshot);

    std::uint16_t Port() const { return _acceptor.local_endpoint().port(); }
    void Run();
    void Stop();

private:
    void Accept();
    void Tick();

    boost::asio::ip::tcp::acceptor _acceptor;
    boost::asio::steady_timer _sampler;
    boost::asio::steady_timer _retry;
    Metrics& _metrics;
    SnapshotSource _snapshot;
};

} // namespace Zarvek::Server
