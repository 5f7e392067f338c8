/*
 * Reads a PROXY header in steps: Read takes exactly the bytes that Parse reported missing, parses
 * everything again from the start, and goes on or finishes. The deadline's callback only marks the
 * timeout and cancels the socket, leaving the report to the read's callback, so Done is called
 * once. Both callbacks use the flags without a lock, so the socket's executor must not run them at
 * the same time.
 */
#include "server/ProxyHeaderReader.h"

#include <span>
#include <utility>

#include <boost/asio/read.hpp>

#include "server/NetErrors.h"

namespace Zarvek::Server {

namespace net = boost::asio;

void ProxyHeaderReader::Start(net::ip::tcp::socket socket, const net::ip::address& peer,
                              std::chrono::steady_clock::duration timeout, Done done) {
    auto reader = std::make_shared<ProxyHeaderReader>(std::move(socket), peer, std::move(done));
    reader->_deadline.expires_after(timeout);
    reader->_deadline.async_wait([reader](boost::system::error_code ec) {
        if (!ec && !reader->_finished) {
            // The pending read ends with an error and reports the timeout.
            reader->_timedOut = true;
            boost::system::error_code ignored;
            reader->_socket.cancel(ignored);
        }
    });
    // An empty parse gives the size of the first read, 15 bytes.
    reader->Read(ProxyHeader::Parse({}).Need);
}

ProxyHeaderReader::ProxyHeaderReader(net::ip::tcp::socket socket, const net::ip::address& peer, Done done)
    : _socket(std::move(socket)), _deadline(_socket.get_executor()), _peer(peer), _done(std::move(done)) {}

void ProxyHeaderReader::Read(std::size_t need) {
    // A read of zero bytes would complete without progress and could repeat forever; the second
    // test keeps the read inside _bytes.
    if (need == 0 || _size + need > _bytes.size()) {
        return Finish(std::nullopt, "PROXY header too long");
    }
    net::async_read(
        _socket, net::buffer(_bytes.data() + _size, need),
        [self = shared_from_this()](boost::system::error_code ec, std::size_t read) {
            self->_size += read;
            // Comes before ec, since a cancelled read reports operation_aborted, which counts as
            // routine and would leave the error empty.
            if (self->_timedOut) {
                return self->Finish(std::nullopt, "no PROXY header in time");
            }
            if (ec) {
                // A peer that leaves (a bare TCP check) has nothing to tell the log.
                return self->Finish(std::nullopt, NetErrors::IsRoutine(ec)
                                                      ? std::string()
                                                      : "reading the PROXY header: " + ec.message());
            }
            const ProxyHeader::Result result =
                ProxyHeader::Parse(std::span<const std::uint8_t>(self->_bytes.data(), self->_size));
            switch (result.State) {
            case ProxyHeader::Status::Incomplete:
                return self->Read(result.Need);
            case ProxyHeader::Status::Invalid:
                return self->Finish(std::nullopt, result.Error);
            case ProxyHeader::Status::Proxied:
                return self->Finish(result.Source, {});
            case ProxyHeader::Status::Local:
                return self->Finish(self->_peer, {});
            }
        });
}

void ProxyHeaderReader::Finish(std::optional<net::ip::address> client, const std::string& error) {
    // Cancelling cannot recall a timer callback that is already queued; this flag makes it do
    // nothing.
    _finished = true;
    _deadline.cancel();
    // Moved out so that what the callback holds is released on return, even if the timer's
    // callback still keeps the reader alive.
    Done done = std::move(_done);
    done(client, error, std::move(_socket));
}

} // namespace Zarvek::Server
