#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <boost/asio/ip/address.hpp>

namespace Zarvek::Server {

// What the PROXY protocol header a load balancer puts before a connection's own bytes says: the
// client's address (a forwarded connection), or nothing to replace (a balancer's own health
// check: a LOCAL command in the binary form, UNKNOWN in the text form). Parse is fed the bytes
// read so far, never more than it asked for, so the reader (ProxyHeaderReader) stops exactly at
// the header's end and the TLS bytes after it stay in the socket. Both forms are parsed: the
// binary one (version 2: IPv4 and IPv6 over TCP, TLVs skipped) and the text one (version 1:
// TCP4, TCP6, UNKNOWN); anything else is refused.
class ProxyHeader {
public:
    // The longest header accepted: the text form's line is at most 107 bytes; the binary form
    // has a 16-byte start and then its addresses and TLVs, which a balancer keeps short.
    static constexpr std::size_t MaxTextBytes = 107;
    static constexpr std::size_t MaxBinaryBytes = 16 + 512;

    enum class Status { Incomplete, Invalid, Proxied, Local };

    struct Result {
        Status State = Status::Incomplete;
        // Incomplete: how many more bytes the header has at least (read exactly that many).
        std::size_t Need = 0;
        // Proxied: the client's address, an IPv4 address mapped into IPv6 as IPv4.
        std::optional<boost::asio::ip::address> Source;
        // Invalid: why, for the log.
        std::string Error;
    };

    // The bytes a connection has sent so far, from its first one; the verdict on them.
    static Result Parse(std::span<const std::uint8_t> bytes);

private:
    static Result ParseBinary(std::span<const std::uint8_t> bytes);
    static Result ParseText(std::span<const std::uint8_t> bytes);
};

} // namespace Zarvek::Server
