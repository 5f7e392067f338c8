#include "server/Server.h"

#include <random>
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
    return s;
}

std::uint64_t FreshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

} // namespace

std::shared_ptr<ssl::context> Server::MakeTls(const ServerOptions& options) {
    auto made = std::make_shared<ssl::context>(ssl::context::tls_server);
    ssl::context& tls = *made;
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                    ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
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

Server::Server(const ServerOptions& options, ServerLog& log)
    : _options(options), _pool(options.Threads), _signals(_pool.First(), SIGINT, SIGTERM),
      _reload(_pool.First(), SIGHUP), _log(log) {
    std::shared_ptr<ssl::context> tls = options.Plain ? nullptr : MakeTls(options);
    _state = std::make_shared<SharedState>(options.Rooms, FreshSeed(), options.MaxConnections, log);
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
    _listener->Run();
    if (_metrics) {
        _metrics->Run();
    }
    _pool.Run();
}

void Server::WaitForStop() {
    _signals.async_wait([this](boost::system::error_code, int) {
        _state->Stop();
        _listener->Stop();
        if (_metrics) {
            _metrics->Stop();
        }
        _reload.cancel();
        _pool.Stop();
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

} // namespace Zarvek::Server
