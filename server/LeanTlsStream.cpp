#include "server/LeanTlsStream.h"

#include <cerrno>
#include <new>

#include <boost/beast/core/error.hpp>

namespace Zarvek::Server {

namespace net = boost::asio;

LeanTlsStream::LeanTlsStream(net::ip::tcp::socket&& socket, net::ssl::context& tls)
    : _socket(std::move(socket)), _ssl(SSL_new(tls.native_handle())), _deadline(_socket.get_executor()) {
    if (!_ssl) {
        throw std::bad_alloc();
    }
    boost::system::error_code ignored;
    _socket.non_blocking(true, ignored);
    SSL_set_fd(_ssl.get(), static_cast<int>(_socket.native_handle()));
    SSL_set_accept_state(_ssl.get());
    // One read takes whatever has arrived instead of a record header and then its body; the
    // read buffer is still released once it has been drained.
    SSL_set_read_ahead(_ssl.get(), 1);
    SSL_set_mode(_ssl.get(), SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ENABLE_PARTIAL_WRITE |
                                 SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
}

void LeanTlsStream::expires_after(std::chrono::steady_clock::duration after) {
    _expired = false;
    _deadline.expires_after(after);
    _deadline.async_wait([this](boost::system::error_code ec) {
        if (!ec) {
            _expired = true;
            boost::system::error_code ignored;
            _socket.cancel(ignored);
        }
    });
}

void LeanTlsStream::expires_never() {
    _expired = false;
    _deadline.cancel();
}

LeanTlsStream::ErrorCode LeanTlsStream::WaitError(ErrorCode waited) const {
    if (_expired) {
        return boost::beast::error::timeout;
    }
    // A wait can have completed just before the session closed the socket; OpenSSL still holds
    // the descriptor's number, which another connection may already have been given.
    if (!_socket.is_open()) {
        return net::error::operation_aborted;
    }
    return waited;
}

LeanTlsStream::Outcome LeanTlsStream::Result(int returned, std::size_t bytes) {
    const int saved = errno;
    if (returned == 1) {
        return {Outcome::Kind::Done, bytes, {}};
    }
    const int error = SSL_get_error(_ssl.get(), returned);
    switch (error) {
    case SSL_ERROR_WANT_READ:
        return {Outcome::Kind::WantRead, 0, {}};
    case SSL_ERROR_WANT_WRITE:
        return {Outcome::Kind::WantWrite, 0, {}};
    case SSL_ERROR_ZERO_RETURN:
        ERR_clear_error();
        return {Outcome::Kind::Failed, 0, net::error::eof};
    case SSL_ERROR_SYSCALL: {
        ERR_clear_error();
        // A peer that vanished without the TLS close alert.
        if (saved == 0 || saved == ECONNRESET || saved == EPIPE) {
            return {Outcome::Kind::Failed, 0, net::ssl::error::stream_truncated};
        }
        return {Outcome::Kind::Failed, 0, ErrorCode(saved, boost::system::system_category())};
    }
    default: {
        const unsigned long code = ERR_get_error();
        ERR_clear_error();
        if (code == 0 || ERR_GET_REASON(code) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
            return {Outcome::Kind::Failed, 0, net::ssl::error::stream_truncated};
        }
        return {Outcome::Kind::Failed, 0, ErrorCode(static_cast<int>(code), net::error::get_ssl_category())};
    }
    }
}

void LeanTlsStream::Teardown(ErrorCode& ec) {
    _deadline.cancel();
    // One attempt at the close alert: the socket is non-blocking, so this never waits.
    if (_socket.is_open() && SSL_is_init_finished(_ssl.get())) {
        SSL_shutdown(_ssl.get());
    }
    ERR_clear_error();
    boost::system::error_code ignored;
    _socket.shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    _socket.close(ec);
}

void beast_close_socket(LeanTlsStream& stream) {
    boost::system::error_code ignored;
    stream.socket().close(ignored);
}

void teardown(boost::beast::role_type, LeanTlsStream& stream, boost::system::error_code& ec) {
    stream.Teardown(ec);
}

} // namespace Zarvek::Server
