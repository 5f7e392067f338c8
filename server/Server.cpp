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

ssl::context Server::MakeTls(const ServerOptions& options) {
    ssl::context tls(ssl::context::tls_server);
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
    return tls;
}

Server::Server(const ServerOptions& options, ServerLog& log)
    : _options(options), _pool(options.Threads), _signals(_pool.First(), SIGINT, SIGTERM) {
    if (!options.Plain) {
        _tls.emplace(MakeTls(options));
    }
    _state = std::make_shared<SharedState>(options.Rooms, FreshSeed(), options.MaxConnections, log);
    const net::ip::tcp::endpoint endpoint(net::ip::make_address(options.Address), options.Port);
    try {
        _listener =
            std::make_shared<Listener>(_pool, endpoint, _state, SettingsOf(options), _tls ? &*_tls : nullptr);
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error("cannot listen on " + options.Address + ":" + std::to_string(options.Port) +
                                 ": " + e.code().message());
    }
}

void Server::Run() {
    _signals.async_wait([this](boost::system::error_code, int) {
        _state->Stop();
        _listener->Stop();
        _pool.Stop();
    });
    _listener->Run();
    _pool.Run();
}

} // namespace Zarvek::Server
