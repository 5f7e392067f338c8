/*
 * Builds the client TLS context used for secure connections, with peer verification on and errors
 * from loading certificate stores ignored.
 */
#include "platform/net/TlsTrust.h"

namespace Zarvek::Platform {

namespace ssl = boost::asio::ssl;

std::shared_ptr<ssl::context> TlsTrust::MakeContext() const {
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    // With these versions off, a handshake needs TLS 1.2 or newer.
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    context->set_verify_mode(ssl::verify_peer);
    boost::system::error_code ignored;
    context->set_default_verify_paths(ignored);
    if (!ExtraCaFile.empty()) {
        context->load_verify_file(ExtraCaFile, ignored);
    }
    return context;
}

} // namespace Zarvek::Platform
