/*
 * Checks how a PROXY protocol header, in text or binary form, is turned into the client's address,
 * and which peers a trusted-proxy list covers. FeedAsReader hands a header to the parser piece by
 * piece, letting each incomplete result say how many more bytes to supply, and the parameterised
 * cases run through it. This matters because the bytes after the header belong to TLS, so the
 * parser must never ask for too much. The address-list tests are separate: a list is parsed first
 * and is then asked about single addresses.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "server/ProxyHeader.h"
#include "server/TrustedProxies.h"

namespace Zarvek::Server {
namespace {

using namespace std::string_literals;

// Builds a binary header: a 12-byte signature, the version and command byte, the family byte, a
// two-byte length and then the block. The length is always taken from the block, so the cases for
// a bad length pass a block that is itself too short or has faulty contents.
std::string Binary(std::uint8_t versionCommand, std::uint8_t family, const std::string& block) {
    // The s suffix is essential: the signature contains a zero byte, and a plain literal would end
    // there after four characters.
    std::string header = "\r\n\r\n\0\r\nQUIT\n"s;
    header.push_back(static_cast<char>(versionCommand));
    header.push_back(static_cast<char>(family));
    // The length is sent high byte first: a 12-byte block gives 00 0C, and the 527-byte block of
    // BinaryTooLong gives 02 0F.
    header.push_back(static_cast<char>(block.size() >> 8));
    header.push_back(static_cast<char>(block.size() & 0xFF));
    return header + block;
}

// Source 203.0.113.7:51000, destination 10.0.0.1:8443.
const std::string Inet4Block = "\xCB\x00\x71\x07\x0A\x00\x00\x01\xC7\x38\x20\xFB"s;
// Source 2001:db8::42, destination ::1, same ports.
const std::string Inet6Block =
    "\x20\x01\x0D\xB8"s + std::string(11, '\0') + "\x42"s + std::string(15, '\0') + "\x01\xC7\x38\x20\xFB"s;

// Feeds the header as the reader does: exactly the bytes Parse asks for, never more, and
// checks it never asks beyond the header's end (what follows belongs to TLS).
ProxyHeader::Result FeedAsReader(const std::string& wire) {
    std::vector<std::uint8_t> bytes;
    // An empty input is Incomplete, and its Need tells how many bytes to read first.
    ProxyHeader::Result result = ProxyHeader::Parse({});
    while (result.State == ProxyHeader::Status::Incomplete) {
        // An incomplete result has to ask for at least one byte, or the reader would make no
        // progress.
        EXPECT_GT(result.Need, 0u);
        if (bytes.size() + result.Need > wire.size()) {
            return result; // the wire ran out: a truncated header waits for more
        }
        // Appends the next Need bytes of the wire, starting where the previous piece ended.
        bytes.insert(bytes.end(), wire.begin() + static_cast<std::ptrdiff_t>(bytes.size()),
                     wire.begin() + static_cast<std::ptrdiff_t>(bytes.size() + result.Need));
        // Parse gets everything read so far, from the first byte on, not just the new piece.
        result = ProxyHeader::Parse(bytes);
    }
    // Invalid is exempt because a bad header may be recognised before its end, for example by its
    // signature. An accepted header must have used up the whole wire, neither less nor more.
    if (result.State != ProxyHeader::Status::Invalid) {
        EXPECT_EQ(bytes.size(), wire.size()) << "the header ended early or was read past";
    }
    return result;
}

struct ParseCase {
    const char* Name;
    std::string Wire;
    ProxyHeader::Status Expected;
    std::string Source; // for Proxied

    // gtest finds this by argument-dependent lookup and shows the case's name in its messages
    // instead of the struct's contents.
    friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.Name; }
};

class ProxyHeaderParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ProxyHeaderParse, GivesTheClientOrRefuses) {
    const ParseCase& c = GetParam();
    const ProxyHeader::Result result = FeedAsReader(c.Wire);
    // Compared as integers, so a mismatch prints the two values, along with the parser's error
    // text.
    EXPECT_EQ(static_cast<int>(result.State), static_cast<int>(c.Expected)) << result.Error;
    if (c.Expected == ProxyHeader::Status::Proxied) {
        // Fatal, because the source is dereferenced on the next line.
        ASSERT_TRUE(result.Source.has_value());
        EXPECT_EQ(result.Source->to_string(), c.Source);
    }
    // A refusal must come with a reason.
    if (c.Expected == ProxyHeader::Status::Invalid) {
        EXPECT_FALSE(result.Error.empty());
    }
}

using S = ProxyHeader::Status;

// Several cases sit on a limit. TextLongestLine is 104 bytes and accepted, while TextTooLong is
// 136 and refused. An IPv4 block takes 12 bytes and an IPv6 one 36, so BinaryLengthShortOfIpv6
// fails with 12. An extra field has a three-byte head: BinaryTlvCut supplies two of them, and
// BinaryTlvPastTheEnd announces nine bytes but carries two. BinaryTooLong is well formed inside,
// yet its 527 bytes are refused. BinaryTruncated has 20 of 28 bytes and stays Incomplete. The
// names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyHeaderParse,
    ::testing::Values(
        ParseCase{"TextTcp4", "PROXY TCP4 203.0.113.7 10.0.0.1 51000 8443\r\n", S::Proxied, "203.0.113.7"},
        ParseCase{"TextTcp6", "PROXY TCP6 2001:db8::42 ::1 51000 8443\r\n", S::Proxied, "2001:db8::42"},
        ParseCase{"TextTcp6MappedIsIpv4", "PROXY TCP6 ::ffff:198.51.100.9 ::1 1 2\r\n", S::Proxied,
                  "198.51.100.9"},
        ParseCase{"TextUnknown", "PROXY UNKNOWN\r\n", S::Local, ""},
        ParseCase{"TextUnknownWithAddresses", "PROXY UNKNOWN ffff::1 ffff::2 1 2\r\n", S::Local, ""},
        ParseCase{
            "TextLongestLine",
            "PROXY TCP6 ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff "
            "65535 65535\r\n",
            S::Proxied, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        ParseCase{"TextTcp4WithIpv6Address", "PROXY TCP4 2001:db8::42 10.0.0.1 1 2\r\n", S::Invalid, ""},
        ParseCase{"TextTcp6WithIpv4Address", "PROXY TCP6 203.0.113.7 ::1 1 2\r\n", S::Invalid, ""},
        ParseCase{"TextBadAddress", "PROXY TCP4 203.0.113.777 10.0.0.1 1 2\r\n", S::Invalid, ""},
        ParseCase{"TextPortTooLarge", "PROXY TCP4 203.0.113.7 10.0.0.1 65536 2\r\n", S::Invalid, ""},
        ParseCase{"TextPortLeadingZero", "PROXY TCP4 203.0.113.7 10.0.0.1 080 2\r\n", S::Invalid, ""},
        ParseCase{"TextMissingPort", "PROXY TCP4 203.0.113.7 10.0.0.1 51000\r\n", S::Invalid, ""},
        ParseCase{"TextDoubleSpace", "PROXY TCP4  203.0.113.7 10.0.0.1 1 2\r\n", S::Invalid, ""},
        ParseCase{"TextUnknownProtocol", "PROXY UDP4 203.0.113.7 10.0.0.1 1 2\r\n", S::Invalid, ""},
        ParseCase{"TextBareLf", "PROXY TCP4 203.0.113.7 10.0.0.1 1 2\n\x16\x03\x01", S::Invalid, ""},
        ParseCase{"TextBareCr", "PROXY TCP4 203.0.113.7 10.0.0.1 1 2\rX", S::Invalid, ""},
        ParseCase{"TextBadSignature", "PROXZ TCP4 203.0.113.7 10.0.0.1 1 2\r\n", S::Invalid, ""},
        ParseCase{"TextTooLong", "PROXY UNKNOWN " + std::string(120, 'a') + "\r\n", S::Invalid, ""},
        ParseCase{"TextTruncated", "PROXY TCP4 203.0.113.7 10.0", S::Incomplete, ""},
        ParseCase{"TlsWithoutHeader", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03"s + std::string(10, 'x'),
                  S::Invalid, ""},
        ParseCase{"HttpWithoutHeader", "GET /zarvek-competitive/ws HTTP/1.1\r\n", S::Invalid, ""},
        ParseCase{"BinaryProxyIpv4", Binary(0x21, 0x11, Inet4Block), S::Proxied, "203.0.113.7"},
        ParseCase{"BinaryProxyIpv6", Binary(0x21, 0x21, Inet6Block), S::Proxied, "2001:db8::42"},
        ParseCase{"BinaryTlvsSkipped",
                  Binary(0x21, 0x11, Inet4Block + "\x04\x00\x00"s + "\x01\x00\x02h2"s + "\x05\x00\x03xyz"s),
                  S::Proxied, "203.0.113.7"},
        ParseCase{"BinaryLocalHealthCheck", Binary(0x20, 0x00, ""), S::Local, ""},
        ParseCase{"BinaryLocalWithAddresses", Binary(0x20, 0x11, Inet4Block), S::Local, ""},
        ParseCase{"BinaryBadSignature", "\r\n\r\n\0\r\nQUIT\r"s + Binary(0x21, 0x11, Inet4Block).substr(12),
                  S::Invalid, ""},
        ParseCase{"BinaryVersionOne", Binary(0x11, 0x11, Inet4Block), S::Invalid, ""},
        ParseCase{"BinaryUnknownCommand", Binary(0x22, 0x11, Inet4Block), S::Invalid, ""},
        ParseCase{"BinaryUnixFamily", Binary(0x21, 0x31, std::string(216, '\0')), S::Invalid, ""},
        ParseCase{"BinaryUnspecifiedFamily", Binary(0x21, 0x00, ""), S::Invalid, ""},
        ParseCase{"BinaryUdp", Binary(0x21, 0x12, Inet4Block), S::Invalid, ""},
        ParseCase{"BinaryLengthShortOfIpv4", Binary(0x21, 0x11, Inet4Block.substr(0, 8)), S::Invalid, ""},
        ParseCase{"BinaryLengthShortOfIpv6", Binary(0x21, 0x21, Inet4Block), S::Invalid, ""},
        ParseCase{"BinaryTlvPastTheEnd", Binary(0x21, 0x11, Inet4Block + "\x04\x00\x09xy"s), S::Invalid, ""},
        ParseCase{"BinaryTlvCut", Binary(0x21, 0x11, Inet4Block + "\x04\x00"s), S::Invalid, ""},
        ParseCase{"BinaryTooLong", Binary(0x21, 0x11, Inet4Block + "\x04\x02\x00"s + std::string(512, 'z')),
                  S::Invalid, ""},
        ParseCase{"BinaryTruncated", Binary(0x21, 0x11, Inet4Block).substr(0, 20), S::Incomplete, ""},
        ParseCase{"BinaryStartTruncated", Binary(0x21, 0x11, Inet4Block).substr(0, 14), S::Incomplete, ""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.Name); });

// What comes after a header is never asked for: the reader stops at the header's last byte.
TEST(ProxyHeaderParse, RefusesBytesPastTheHeader) {
    for (const std::string& header :
         {Binary(0x21, 0x11, Inet4Block), "PROXY TCP4 203.0.113.7 10.0.0.1 51000 8443\r\n"s}) {
        // One byte too many turns a good header into an invalid one, so a caller must not pass
        // more than Need asked for. 0x16 is how a TLS handshake record begins, the likely next
        // byte on a real connection.
        std::string wire = header + "\x16";
        const std::vector<std::uint8_t> bytes(wire.begin(), wire.end());
        EXPECT_EQ(ProxyHeader::Parse(bytes).State, S::Invalid);
    }
}

// List is comma-separated, with single addresses and prefixes mixed freely.
struct TrustCase {
    const char* List;
    const char* Peer;
    bool Trusted;
};

class TrustedProxiesContains : public ::testing::TestWithParam<TrustCase> {};

TEST_P(TrustedProxiesContains, MatchesAddressesAndPrefixes) {
    const TrustCase& c = GetParam();
    const std::optional<TrustedProxies> trusted = TrustedProxies::Parse(c.List);
    ASSERT_TRUE(trusted.has_value()) << c.List;
    // make_address throws on malformed text, so Peer must be a valid address.
    EXPECT_EQ(trusted->Contains(boost::asio::ip::make_address(c.Peer)), c.Trusted) << c.List << " " << c.Peer;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrustedProxiesContains,
    ::testing::Values(TrustCase{"127.0.0.1", "127.0.0.1", true}, TrustCase{"127.0.0.1", "127.0.0.2", false},
                      TrustCase{"127.0.0.1", "::ffff:127.0.0.1", true},
                      TrustCase{"10.0.0.0/8", "10.255.1.2", true}, TrustCase{"10.0.0.0/8", "11.0.0.1", false},
                      TrustCase{"192.168.4.0/23", "192.168.5.9", true},
                      TrustCase{"192.168.4.0/23", "192.168.6.1", false},
                      TrustCase{"0.0.0.0/0", "8.8.8.8", true}, TrustCase{"0.0.0.0/0", "2001:db8::1", false},
                      TrustCase{"fd00::/8", "fd12:3456::1", true}, TrustCase{"fd00::/8", "fe80::1", false},
                      TrustCase{"::ffff:10.0.0.0/104", "10.9.9.9", true},
                      TrustCase{"10.0.0.1,2001:db8::/32", "2001:db8:ffff::1", true},
                      TrustCase{"10.0.0.1,2001:db8::/32", "10.0.0.2", false}));

TEST(TrustedProxiesParse, RefusesWhatIsNoAddressOrPrefix) {
    // One bad entry refuses the whole list, and an empty entry, as after a trailing comma, is bad.
    // The mapped /90 is refused because it is shorter than the 96 bits that mark a mapped address.
    for (const char* list :
         {"", "localhost", "10.0.0.1,", ",10.0.0.1", "10.0.0.0/33", "10.0.0.0/", "10.0.0.0/8x", "fd00::/129",
          "10.0.0.0/-1", "10.0.0.1;10.0.0.2", "fe80::1%lo", "::ffff:10.0.0.0/90"}) {
        EXPECT_FALSE(TrustedProxies::Parse(list).has_value()) << list;
    }
}

} // namespace
} // namespace Zarvek::Server
