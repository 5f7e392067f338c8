#pragma once

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream_base.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>

namespace Zarvek::Server {

// A server-side TLS stream that holds no buffers while a connection is idle. OpenSSL reads
// and writes the socket itself (SSL_set_fd on the non-blocking descriptor) and releases its
// record buffers between records; the stream waits for readiness with the reactor instead of
// keeping a read pending into a buffer of its own. A connection that has nothing in flight
// costs the SSL object and the socket, a few KiB, where a buffered stream costs some 70.
//
// It is its own lowest layer, with the parts of beast::tcp_stream the sessions use: socket(),
// expires_after and expires_never (a handshake deadline that fails pending operations with
// beast::error::timeout). All operations of one stream run on its executor, one read and one
// write at a time, as the WebSocket layer issues them.
class LeanTlsStream {
public:
    using executor_type = boost::asio::any_io_executor;
    using ErrorCode = boost::system::error_code;

    LeanTlsStream(boost::asio::ip::tcp::socket&& socket, boost::asio::ssl::context& tls);
    LeanTlsStream(LeanTlsStream&&) = delete;

    executor_type get_executor() { return _socket.get_executor(); }
    boost::asio::ip::tcp::socket& socket() { return _socket; }
    SSL* native_handle() { return _ssl.get(); }

    void expires_after(std::chrono::steady_clock::duration after);
    void expires_never();

    template <class Handler>
    auto async_handshake(boost::asio::ssl::stream_base::handshake_type, Handler&& handler) {
        auto call = [this] { return Result(SSL_do_handshake(_ssl.get()), 0); };
        // OpenSSL sets up some 30 KiB of handshake buffers on its first call; a connection that
        // has sent nothing yet does not get them.
        return boost::asio::async_compose<Handler, void(ErrorCode)>(
            Operation<decltype(call), false>{*this, call, true}, handler, _socket);
    }

    template <class MutableBuffers, class Handler>
    auto async_read_some(const MutableBuffers& buffers, Handler&& handler) {
        const auto first = FirstOf<boost::asio::mutable_buffer>(buffers);
        auto call = [this, first] {
            if (first.size() == 0) {
                return Outcome{Outcome::Kind::Done, 0, {}};
            }
            std::size_t done = 0;
            const int returned = SSL_read_ex(_ssl.get(), first.data(), first.size(), &done);
            return Result(returned, done);
        };
        // With nothing buffered, the socket is most likely empty too (the last read took all
        // there was): the read waits for it first instead of a system call that would find it
        // empty. A wait on a socket that has data completes at once.
        const bool waitFirst = SSL_is_init_finished(_ssl.get()) && SSL_has_pending(_ssl.get()) == 0;
        return boost::asio::async_compose<Handler, void(ErrorCode, std::size_t)>(
            Operation<decltype(call), true>{*this, call, waitFirst}, handler, _socket);
    }

    // A sequence of several buffers (the WebSocket layer writes a frame's header and its
    // payload as two) is copied into one first, up to a record's worth: written one buffer at
    // a time, each would be a record and a system call of its own.
    template <class ConstBuffers, class Handler>
    auto async_write_some(const ConstBuffers& buffers, Handler&& handler) {
        const auto first = FirstOf<boost::asio::const_buffer>(buffers);
        std::unique_ptr<char[]> gathered;
        boost::asio::const_buffer data = first;
        if (first.size() < GatherBytes && boost::asio::buffer_size(buffers) > first.size()) {
            const std::size_t size = std::min(boost::asio::buffer_size(buffers), GatherBytes);
            gathered = std::make_unique_for_overwrite<char[]>(size);
            boost::asio::buffer_copy(boost::asio::buffer(gathered.get(), size), buffers);
            data = boost::asio::const_buffer(gathered.get(), size);
        }
        auto call = [this, data, gathered = std::move(gathered)] {
            if (data.size() == 0) {
                return Outcome{Outcome::Kind::Done, 0, {}};
            }
            std::size_t done = 0;
            const int returned = SSL_write_ex(_ssl.get(), data.data(), data.size(), &done);
            return Result(returned, done);
        };
        return boost::asio::async_compose<Handler, void(ErrorCode, std::size_t)>(
            Operation<decltype(call), true>{*this, std::move(call)}, handler, _socket);
    }

    // Sends the TLS close alert if the socket takes it at once, then closes the socket.
    void Teardown(ErrorCode& ec);

private:
    // The most one write copies together: a record's largest payload.
    static constexpr std::size_t GatherBytes = 16384;

    // What one OpenSSL call did: finished with a byte count, wants the socket readable or
    // writable, or failed.
    struct Outcome {
        enum class Kind { Done, WantRead, WantWrite, Failed } What = Kind::Failed;
        std::size_t Bytes = 0;
        ErrorCode Error;
    };

    struct SslFree {
        void operator()(SSL* ssl) const { SSL_free(ssl); }
    };

    Outcome Result(int returned, std::size_t bytes);

    // The first non-empty buffer of a sequence (OpenSSL takes one buffer per call), or an
    // empty one.
    template <class Buffer, class Buffers> static Buffer FirstOf(const Buffers& buffers) {
        for (auto it = boost::asio::buffer_sequence_begin(buffers);
             it != boost::asio::buffer_sequence_end(buffers); ++it) {
            const Buffer buffer = *it;
            if (buffer.size() != 0) {
                return buffer;
            }
        }
        return Buffer();
    }

    // One operation: runs its OpenSSL call, waits for the socket whenever OpenSSL asks for it
    // and runs the call again. A call that finishes at once completes through a post, never
    // inside the initiating function.
    template <class Call, bool Sized> struct Operation {
        LeanTlsStream& Stream;
        Call Run;
        // Wait until the peer has sent something before the first call.
        bool ReadableFirst = false;
        enum class Stage { Initial, Waiting, Posted } At = Stage::Initial;
        Outcome Finished{};

        template <class Self> void operator()(Self& self, ErrorCode waited = {}) {
            if (At == Stage::Posted) {
                return Finish(self);
            }
            const bool initial = At == Stage::Initial;
            At = Stage::Waiting;
            if (initial && ReadableFirst) {
                return Stream._socket.async_wait(boost::asio::ip::tcp::socket::wait_read, std::move(self));
            }
            Outcome outcome;
            if (const ErrorCode failed = Stream.WaitError(waited)) {
                outcome = {Outcome::Kind::Failed, 0, failed};
            } else {
                ERR_clear_error();
                outcome = Run();
            }
            switch (outcome.What) {
            case Outcome::Kind::WantRead:
                return Stream._socket.async_wait(boost::asio::ip::tcp::socket::wait_read, std::move(self));
            case Outcome::Kind::WantWrite:
                return Stream._socket.async_wait(boost::asio::ip::tcp::socket::wait_write, std::move(self));
            case Outcome::Kind::Done:
            case Outcome::Kind::Failed:
                Finished = outcome;
                if (initial) {
                    At = Stage::Posted;
                    return boost::asio::post(Stream.get_executor(), std::move(self));
                }
                return Finish(self);
            }
        }

        template <class Self> void Finish(Self& self) {
            if constexpr (Sized) {
                self.complete(Finished.Error, Finished.Bytes);
            } else {
                self.complete(Finished.Error);
            }
        }
    };

    // A failed wait, or a deadline that has passed, ends the operation.
    ErrorCode WaitError(ErrorCode waited) const;

    boost::asio::ip::tcp::socket _socket;
    std::unique_ptr<SSL, SslFree> _ssl;
    boost::asio::steady_timer _deadline;
    bool _expired = false;
};

// What the WebSocket layer calls on this stream, found by argument-dependent lookup: closing
// the socket when its timer fires, and the closing step after the close handshake.
void beast_close_socket(LeanTlsStream& stream);

void teardown(boost::beast::role_type role, LeanTlsStream& stream, boost::system::error_code& ec);

template <class Handler>
void async_teardown(boost::beast::role_type, LeanTlsStream& stream, Handler&& handler) {
    boost::system::error_code ec;
    stream.Teardown(ec);
    boost::asio::post(stream.get_executor(),
                      [handler = std::forward<Handler>(handler), ec]() mutable { std::move(handler)(ec); });
}

} // namespace Zarvek::Server
