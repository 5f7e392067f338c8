/*
 * Makes WebSocket clients that share one I/O context and a TLS context, and renews the TLS context
 * when the extra CA file's modification time moves. CreateSocket compares the current stamp with
 * the stored one before making each socket, so a replaced file takes effect without a restart.
 * Stop shuts down the shared I/O, and the destructor calls it.
 */
#include "platform/net/BeastWebSocketTransport.h"

#include "platform/net/WebSocketClient.h"

namespace Zarvek::Platform {

namespace ssl = boost::asio::ssl;

std::unique_ptr<IWebSocketTransport> IWebSocketTransport::Create(const TlsTrust& trust) {
    return std::make_unique<BeastWebSocketTransport>(trust);
}

BeastWebSocketTransport::BeastWebSocketTransport(const TlsTrust& trust)
    : _trust(trust), _caStamp(CaStamp()), _tls(MakeTlsContext(trust)) {}

BeastWebSocketTransport::~BeastWebSocketTransport() {
    Stop();
}

std::shared_ptr<IWebSocket> BeastWebSocketTransport::CreateSocket() {
    std::optional<std::filesystem::file_time_type> stamp = CaStamp();
    if (stamp != _caStamp) {
        // Sockets made earlier keep the context they were made with.
        _caStamp = stamp;
        // The stamp was read before the file is loaded, so a change during loading is noticed on
        // the next call.
        _tls = MakeTlsContext(_trust);
    }
    return WebSocketClient::Create(_io.Context(), _tls);
}

std::optional<std::filesystem::file_time_type> BeastWebSocketTransport::CaStamp() const {
    if (_trust.ExtraCaFile.empty()) {
        return std::nullopt;
    }
    std::error_code ec;
    const std::filesystem::file_time_type stamp = std::filesystem::last_write_time(_trust.ExtraCaFile, ec);
    // An unreadable file counts as no file, so its vanishing or returning also changes the stamp.
    if (ec) {
        return std::nullopt;
    }
    return stamp;
}

void BeastWebSocketTransport::Stop() {
    _io.Stop();
}

std::shared_ptr<ssl::context> BeastWebSocketTransport::MakeTlsContext(const TlsTrust& trust) {
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    context->set_verify_mode(ssl::verify_peer);
    boost::system::error_code ignored;
    // Errors are dropped, so the context goes on with whichever roots did load.
    context->set_default_verify_paths(ignored);
    if (!trust.ExtraCaFile.empty()) {
        context->load_verify_file(trust.ExtraCaFile, ignored);
    }
    return context;
}

} // namespace Zarvek::Platform
