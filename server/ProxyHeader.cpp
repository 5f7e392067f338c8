/*
 * Judges the bytes read so far: is the PROXY header complete, and whose address does it give? No
 * state is kept between calls; the parse starts again at the first byte, which alone picks the
 * binary or the text form. Mistakes are looked for before more bytes are asked for, so bad input
 * is refused early. Bytes beyond the header's end are an error, because they would already be gone
 * from the socket, and so Need must not exceed what a valid header still has to come.
 */
#include "server/ProxyHeader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

namespace Zarvek::Server {

namespace ip = boost::asio::ip;

namespace {

constexpr std::array<std::uint8_t, 12> BinarySignature = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,
                                                          0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr std::string_view TextStart = "PROXY ";
// "PROXY UNKNOWN\r\n", the shortest text header.
constexpr std::size_t MinTextBytes = 15;
// The signature, one byte of version and command, one of address family, and a two-byte length of
// what follows.
constexpr std::size_t BinaryStartBytes = 16;
// Binary form: the address blocks of IPv4 and IPv6 over TCP.
constexpr std::size_t Inet4Bytes = 12;
// Two addresses and two 2-byte ports: 2 * 4 + 2 * 2 = 12 for IPv4, 2 * 16 + 2 * 2 = 36 for IPv6.
constexpr std::size_t Inet6Bytes = 36;

ProxyHeader::Result Invalid(std::string why) {
    ProxyHeader::Result r;
    r.State = ProxyHeader::Status::Invalid;
    r.Error = std::move(why);
    return r;
}

ProxyHeader::Result Incomplete(std::size_t need) {
    ProxyHeader::Result r;
    // State keeps its default, Incomplete.
    r.Need = need;
    return r;
}

ProxyHeader::Result Proxied(ip::address source) {
    // Without this, one client would show up under two different addresses, depending on the
    // family the balancer wrote.
    if (source.is_v6() && source.to_v6().is_v4_mapped()) {
        source = ip::make_address_v4(ip::v4_mapped, source.to_v6());
    }
    ProxyHeader::Result r;
    r.State = ProxyHeader::Status::Proxied;
    r.Source = source;
    return r;
}

ProxyHeader::Result Local() {
    ProxyHeader::Result r;
    r.State = ProxyHeader::Status::Local;
    return r;
}

// A port as the text form writes it: 1 to 5 decimal digits, no sign, no leading zero, at most 65535.
bool IsPort(std::string_view text) {
    if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first non-digit, so "80x" yields 80 and is refused by the
    // end test. Five digits can reach 99999, hence the range test.
    return ec == std::errc() && end == text.data() + text.size() && value <= 65535;
}

// Splits at single spaces and keeps empty fields, so a doubled space raises the count and fails
// the caller's check for five. The views point into line's own text.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = line.find(' ', start);
        fields.push_back(
            line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) {
            return fields;
        }
        start = space + 1;
    }
}

} // namespace

ProxyHeader::Result ProxyHeader::Parse(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        // Either form's first bytes, not more than the shorter header holds.
        return Incomplete(std::min(MinTextBytes, BinaryStartBytes));
    }
    if (bytes[0] == BinarySignature[0]) {
        return ParseBinary(bytes);
    }
    if (bytes[0] == static_cast<std::uint8_t>(TextStart[0])) {
        return ParseText(bytes);
    }
    return Invalid("no PROXY header");
}

ProxyHeader::Result ProxyHeader::ParseBinary(std::span<const std::uint8_t> bytes) {
    // Compares as much of the signature as has come: with 5 bytes read, a wrong one is refused
    // without waiting for all 12.
    const std::size_t known = std::min(bytes.size(), BinarySignature.size());
    if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(known),
                    BinarySignature.begin())) {
        return Invalid("bad binary PROXY signature");
    }
    if (bytes.size() < BinaryStartBytes) {
        // After a first read of 15 bytes this asks for 1 more, which completes the length field.
        return Incomplete(BinaryStartBytes - bytes.size());
    }
    const std::uint8_t versionCommand = bytes[12];
    const std::uint8_t family = bytes[13];
    // High byte first: 0x01 and 0x02 give 258.
    const std::size_t length = (static_cast<std::size_t>(bytes[14]) << 8) | bytes[15];
    if ((versionCommand >> 4) != 2) {
        return Invalid("PROXY header version " + std::to_string(versionCommand >> 4));
    }
    const unsigned command = versionCommand & 0x0F;
    if (command > 1) {
        return Invalid("unknown PROXY command " + std::to_string(command));
    }
    // Checked before asking for the rest, so a large length cannot make the reader wait for it:
    // 513 gives 529, over the limit of 528.
    if (BinaryStartBytes + length > MaxBinaryBytes) {
        return Invalid("PROXY header of " + std::to_string(BinaryStartBytes + length) + " bytes is too long");
    }
    if (bytes.size() > BinaryStartBytes + length) {
        return Invalid("more bytes than the PROXY header");
    }
    if (bytes.size() < BinaryStartBytes + length) {
        return Incomplete(BinaryStartBytes + length - bytes.size());
    }
    // Tested only now, with the whole block read; otherwise its bytes would stay in the socket
    // ahead of the connection's own.
    if (command == 0) {
        // A LOCAL command: the balancer's own connection; whatever address block it has is ignored.
        return Local();
    }
    const std::span<const std::uint8_t> block = bytes.subspan(BinaryStartBytes);
    std::size_t addressBytes = 0;
    std::optional<ip::address> source;
    // The high four bits are the address family (1 is IPv4, 2 is IPv6), the low four the transport
    // (1 is a stream, TCP).
    if (family == 0x11) {
        addressBytes = Inet4Bytes;
        if (block.size() >= addressBytes) {
            ip::address_v4::bytes_type v4{};
            // The source address comes first in the block; the destination and the ports are not
            // read.
            std::copy_n(block.begin(), v4.size(), v4.begin());
            source = ip::address_v4(v4);
        }
    } else if (family == 0x21) {
        addressBytes = Inet6Bytes;
        if (block.size() >= addressBytes) {
            ip::address_v6::bytes_type v6{};
            std::copy_n(block.begin(), v6.size(), v6.begin());
            source = ip::address_v6(v6);
        }
    } else {
        return Invalid("PROXY header for an unsupported address family " + std::to_string(family));
    }
    if (!source) {
        return Invalid("PROXY header too short for its addresses");
    }
    // The TLVs after the addresses carry nothing used here, but they must fit the header.
    std::span<const std::uint8_t> tlvs = block.subspan(addressBytes);
    // A TLV is a type byte, a two-byte length and the value, so a length of 5 moves on by 8 bytes.
    // A round consumes at least 3, which ends the loop.
    while (!tlvs.empty()) {
        if (tlvs.size() < 3) {
            return Invalid("PROXY header with a truncated TLV");
        }
        const std::size_t tlvLength = (static_cast<std::size_t>(tlvs[1]) << 8) | tlvs[2];
        if (tlvs.size() < 3 + tlvLength) {
            return Invalid("PROXY header with a TLV longer than the header");
        }
        tlvs = tlvs.subspan(3 + tlvLength);
    }
    return Proxied(*source);
}

ProxyHeader::Result ProxyHeader::ParseText(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t known = std::min(text.size(), TextStart.size());
    if (text.substr(0, known) != TextStart.substr(0, known)) {
        return Invalid("bad text PROXY header");
    }
    const std::size_t cr = text.find('\r');
    // npos is the largest size_t, so an LF with no CR at all is caught here too, and text with
    // neither passes.
    if (text.find('\n') < cr) {
        return Invalid("text PROXY header with a bare LF");
    }
    if (cr == std::string_view::npos) {
        if (text.size() >= MaxTextBytes) {
            return Invalid("text PROXY header is too long");
        }
        // Line bytes are read one at a time past the shortest header, so none after it is taken.
        return Incomplete(text.size() < MinTextBytes ? MinTextBytes - text.size() : 1);
    }
    // The CR is the last byte so far, and only its LF can still belong to the header.
    if (cr + 1 == text.size()) {
        return Incomplete(1);
    }
    if (text[cr + 1] != '\n') {
        return Invalid("text PROXY header with a bare CR");
    }
    if (cr + 2 != text.size()) {
        return Invalid("more bytes than the PROXY header");
    }
    const std::string_view line = text.substr(TextStart.size(), cr - TextStart.size());
    // The space matters: "UNKNOWNX" is not accepted here and fails the field check below.
    if (line == "UNKNOWN" || line.starts_with("UNKNOWN ")) {
        // What follows UNKNOWN is to be ignored; the connection's own address is used.
        return Local();
    }
    const std::vector<std::string_view> fields = Fields(line);
    // Protocol, source address, destination address, source port, destination port.
    if (fields.size() != 5 || (fields[0] != "TCP4" && fields[0] != "TCP6")) {
        return Invalid("text PROXY header is not TCP4, TCP6 or UNKNOWN with two addresses and ports");
    }
    const bool v4 = fields[0] == "TCP4";
    ip::address addresses[2];
    // Both addresses must parse in the family named by the first field, though only the source is
    // returned.
    for (int i = 0; i < 2; ++i) {
        boost::system::error_code ec;
        const std::string field(fields[static_cast<std::size_t>(1 + i)]);
        if (v4) {
            addresses[i] = ip::make_address_v4(field, ec);
        } else {
            addresses[i] = ip::make_address_v6(field, ec);
            // A scope (fe80::1%eth0) is no client address.
            if (!ec && field.find('%') != std::string::npos) {
                ec = boost::asio::error::invalid_argument;
            }
        }
        if (ec) {
            return Invalid("text PROXY header with a bad address");
        }
    }
    // The ports are checked for form only; their values are not passed on.
    if (!IsPort(fields[3]) || !IsPort(fields[4])) {
        return Invalid("text PROXY header with a bad port");
    }
    return Proxied(addresses[0]);
}

} // namespace Zarvek::Server
