#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/IoPool.h"
#include "server/Listener.h"
#include "server/MetricsEndpoint.h"
#include "server/ServerLog.h"
#include "server/ServerOptions.h"
#include "server/SharedState.h"
#include "server/cluster/ClusterNode.h"

namespace Zarvek::Server {

// The running game server: the network threads, the TLS context made from the
// certificate and key files, the shared state, the listener, the room logic's tick and the
// metrics endpoint. main builds one, prints the bound ports and calls Run, which returns after
// SIGINT or SIGTERM once every connection has been told and closed, or the shutdown timeout
// has passed. With --redis it is one node of a cluster (see ClusterNode). SIGHUP reads the certificate and
// key files again: new handshakes use them, games already running are not touched, and files that cannot be
// used leave the old ones in place.
class Server {
public:
    // Throws std::runtime_error (with a message fit for the operator) when the certificate,
    // the key or the address cannot be used.
    Server(const ServerOptions& options, ServerLog& log);

    std::uint16_t Port() const { return _listener->Port(); }
    // The metrics endpoint's port, when it was asked for.
    std::optional<std::uint16_t> MetricsPort() const;
    void Run();

private:
    static std::shared_ptr<boost::asio::ssl::context> MakeTls(const ServerOptions& options);
    // Raises the open-file limit to fit the connection cap, or says that it cannot.
    static void FitFileLimit(const ServerOptions& options, ServerLog& log);
    void WaitForStop();
    void WaitForReload();
    void Tick();
    void BeginStop();
    void WaitForConnections();
    // Returns freed memory to the system every few seconds while connections are going.
    void TrimLater();

    ServerOptions _options;
    IoPool _pool;
    std::shared_ptr<SharedState> _state;
    std::shared_ptr<Listener> _listener;
    std::shared_ptr<MetricsEndpoint> _metrics;
    // With --redis: this node's part in the cluster, and whether it has left it on stopping.
    std::shared_ptr<ClusterNode> _cluster;
    bool _clusterLeft = true;
    boost::asio::signal_set _signals;
    boost::asio::signal_set _reload;
    boost::asio::steady_timer _trim;
    std::size_t _connectionsAtLastTrim = 0;
    int _trimsOwed = 0;
    std::size_t _peakSinceRenewal = 0;
    ServerLog& _log;
    boost::asio::steady_timer _tick;
    boost::asio::steady_timer _stopWait;
    std::chrono::steady_clock::time_point _stopDeadline;
};

} // namespace Zarvek::Server
