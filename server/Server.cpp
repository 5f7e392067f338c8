#include "server/Server.h"

#include <malloc.h>
#include <openssl/ssl.h>
#include <sys/resource.h>

#include <algorithm>
#include <stdexcept>

#include <boost/asio/ip/address.hpp>

namespace Zarvek::Server {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;

namespace {

SessionSettings SettingsOf(const ServerOptions& o) {
    SessionSettings s;
    s.MaxMessageBytes = o.MaxMessageBytes;
    s.MessagesPerSecond = o.MessagesPerSecond;
    s.MessageBurst = o.MessageBurst;
    s.SendQueueMessages = o.SendQueueMessages;
    s.HandshakeTimeout = o.HandshakeTimeout;
    s.IdleTimeout = o.IdleTimeout;
    s.Proxies = o.ProxyFrom;
    return s;
}

// How often held seats, waiting rooms and the refusal tally are looked at.
constexpr auto TickInterval = std::chrono::milliseconds(250);
// Descriptors the server needs besides one per connection: listener, log, epoll, eventfds.
constexpr rlim_t SpareDescriptors = 64;
// How often freed memory is looked at after connections have gone.
constexpr auto TrimEvery = std::chrono::seconds(1);
// How far the connections must have fallen from their peak (and to at most half of it) before
// the network threads are renewed: a smaller fall frees too few pages for the threads' caches
// of freed blocks to be what keeps them.
constexpr std::size_t RenewAfterFall = 128;

} // namespace

std::shared_ptr<ssl::context> Server::MakeTls(const ServerOptions& options) {
    auto made = std::make_shared<ssl::context>(ssl::context::tls_server);
    ssl::context& tls = *made;
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                    ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    // Record buffers are returned between records, so an idle connection holds none.
    SSL_CTX_set_mode(tls.native_handle(), SSL_MODE_RELEASE_BUFFERS);
    // Resumption works through stateless tickets; a server-side session cache would keep
    // every recent handshake's session in memory, thousands after a burst.
    SSL_CTX_set_session_cache_mode(tls.native_handle(), SSL_SESS_CACHE_OFF);
    boost::system::error_code ec;
    tls.use_certificate_chain_file(options.CertificateFile, ec);
    if (ec) {
        throw std::runtime_error("cannot use certificate " + options.CertificateFile + ": " + ec.message());
    }
    tls.use_private_key_file(options.KeyFile, ssl::context::pem, ec);
    if (ec) {
        throw std::runtime_error("cannot use key " + options.KeyFile + ": " + ec.message());
    }
    return made;
}

void Server::FitFileLimit(const ServerOptions& options, ServerLog& log) {
    const rlim_t needed = static_cast<rlim_t>(options.MaxConnections) + SpareDescriptors;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        log.Line("cannot read the open-file limit; --max-connections " +
                 std::to_string(options.MaxConnections) + " may not be reachable");
        return;
    }
    if (limit.rlim_cur >= needed) {
        return;
    }
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
        limit = raised;
    }
    if (limit.rlim_cur < needed) {
        const rlim_t usable = limit.rlim_cur > SpareDescriptors ? limit.rlim_cur - SpareDescriptors : 0;
        log.Line(
            "open-file limit is " + std::to_string(limit.rlim_cur) + " (hard limit " +
            std::to_string(limit.rlim_max) + "), below the " + std::to_string(needed) +
            " that --max-connections " + std::to_string(options.MaxConnections) + " needs: about " +
            std::to_string(usable) +
            " connections fit; raise the hard limit (ulimit -Hn, LimitNOFILE=) or lower --max-connections");
    } else {
        log.Line("open-file limit raised to " + std::to_string(limit.rlim_cur));
    }
}

Server::Server(const ServerOptions& options, ServerLog& log)
    : _options(options), _pool(options.Threads), _signals(_pool.First(), SIGINT, SIGTERM),
      _reload(_pool.First(), SIGHUP), _trim(_pool.First()), _log(log), _tick(_pool.First()),
      _stopWait(_pool.First()) {
    std::shared_ptr<ssl::context> tls = options.Plain ? nullptr : MakeTls(options);
    FitFileLimit(options, log);
    _state = std::make_shared<SharedState>(options.Rooms, options.MaxConnections,
                                           options.MaxConnectionsPerAddress, log);
    if (options.Redis) {
        _cluster = ClusterNode::Create(_pool.First(), *options.Redis, options.NodeName, log);
        _state->JoinCluster(_cluster);
    }
    const net::ip::tcp::endpoint endpoint(net::ip::make_address(options.Address), options.Port);
    try {
        _listener = std::make_shared<Listener>(_pool, endpoint, _state, SettingsOf(options), std::move(tls));
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error("cannot listen on " + options.Address + ":" + std::to_string(options.Port) +
                                 ": " + e.code().message());
    }
    if (options.MetricsPort) {
        const net::ip::tcp::endpoint at(net::ip::make_address(options.MetricsAddress), *options.MetricsPort);
        try {
            _metrics = std::make_shared<MetricsEndpoint>(_pool.First(), at, _state->Stats(),
                                                         [state = _state] { return state->Snapshot(); });
        } catch (const boost::system::system_error& e) {
            throw std::runtime_error("cannot serve metrics on " + options.MetricsAddress + ":" +
                                     std::to_string(*options.MetricsPort) + ": " + e.code().message());
        }
    }
}

std::optional<std::uint16_t> Server::MetricsPort() const {
    if (!_metrics) {
        return std::nullopt;
    }
    return _metrics->Port();
}

void Server::Run() {
    WaitForStop();
    WaitForReload();
    TrimLater();
    _listener->Run();
    if (_metrics) {
        _metrics->Run();
    }
    if (_cluster) {
        _cluster->Start(_state);
    }
    Tick();
    _pool.Run();
    if (_cluster) {
        _cluster->Detach();
    }
}

void Server::WaitForStop() {
    _signals.async_wait([this](boost::system::error_code, int) { BeginStop(); });
}

void Server::TrimLater() {
    _trim.expires_after(TrimEvery);
    _trim.async_wait([this](boost::system::error_code ec) {
        if (ec) {
            return;
        }
        // After connections have gone, the allocator keeps their pages unless told to hand
        // them back; a burst of handshakes would otherwise leave its peak resident for good.
        // A connection leaves the count a moment before its memory is freed, so a fall is
        // answered by a trim now and one on the next tick.
        const std::size_t connections = _state->ConnectionCount();
        _peakSinceRenewal = std::max(_peakSinceRenewal, _state->TakePeakConnections());
        const bool falling = connections < _connectionsAtLastTrim;
        if (falling) {
            _trimsOwed = 2;
        }
        _connectionsAtLastTrim = connections;
        if (_trimsOwed > 0) {
            --_trimsOwed;
            malloc_trim(0);
        }
        // Once a large fall has come to rest, every connection that went has been freed; the
        // blocks that the threads' caches still hold are all that pins their pages.
        const std::size_t fall = _peakSinceRenewal > connections ? _peakSinceRenewal - connections : 0;
        if (!falling && fall >= RenewAfterFall && connections <= _peakSinceRenewal / 2) {
            _log.Line("connections fell from " + std::to_string(_peakSinceRenewal) + " to " +
                      std::to_string(connections) + ": renewing the network threads to return their memory");
            _peakSinceRenewal = connections;
            _state->ShrinkTables();
            _pool.Renew();
        }
        TrimLater();
    });
}

void Server::WaitForReload() {
    _reload.async_wait([this](boost::system::error_code ec, int) {
        if (ec) {
            return;
        }
        if (_options.Plain) {
            _log.Line("SIGHUP: no certificate to reload (plain WebSocket)");
        } else {
            try {
                _listener->ReplaceTls(MakeTls(_options));
                _log.Line("certificate reloaded; new connections use it");
            } catch (const std::exception& e) {
                _log.Line(std::string("certificate not reloaded, the old one stays: ") + e.what());
            }
        }
        WaitForReload();
    });
}

void Server::Tick() {
    _state->Tick();
    _tick.expires_after(TickInterval);
    _tick.async_wait([this](boost::system::error_code ec) {
        if (!ec) {
            Tick();
        }
    });
}

// Tells every player, closes every connection with "going away" and stops the threads once
// they are closed or the shutdown timeout has passed.
void Server::BeginStop() {
    _tick.cancel();
    _reload.cancel();
    _trim.cancel();
    _listener->Stop();
    if (_metrics) {
        _metrics->Stop();
    }
    _state->Stop();
    if (_cluster) {
        // Once the players are told, the node's rooms leave the directory.
        _clusterLeft = false;
        _cluster->Stop([this] { _clusterLeft = true; });
    }
    _log.Line("stopping: " + std::to_string(_state->SessionCount()) + " connections to close");
    _stopDeadline = std::chrono::steady_clock::now() + _options.ShutdownTimeout;
    WaitForConnections();
}

void Server::WaitForConnections() {
    const bool closed = _state->SessionCount() == 0 && _clusterLeft;
    if (closed || std::chrono::steady_clock::now() >= _stopDeadline) {
        _pool.Stop();
        return;
    }
    _stopWait.expires_after(std::chrono::milliseconds(20));
    _stopWait.async_wait([this](boost::system::error_code) { WaitForConnections(); });
}

} // namespace Zarvek::Server
