/*
 * Decides whether a peer address belongs to a configured list of networks. Parse turns the text
 * list into base addresses with a prefix length, and gives up on the whole list at the first bad
 * entry. Contains then compares the leading bits of a peer with each network of the same address
 * family.
 */
#include "server/TrustedProxies.h"

#include <charconv>

namespace Zarvek::Server {

namespace ip = boost::asio::ip;

namespace {

ip::address Unmapped(const ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    }
    return address;
}

// Compares whole bytes first, then the leading bits of the last one: 12 bits mean mask 0xFF, then
// 0xF0. Zero bits compare nothing, so /0 matches every address of its family.
template <typename Bytes> bool SamePrefix(const Bytes& a, const Bytes& b, unsigned bits) {
    for (std::size_t i = 0; bits > 0; ++i, bits = bits >= 8 ? bits - 8 : 0) {
        const unsigned mask = bits >= 8 ? 0xFFu : (0xFFu << (8 - bits)) & 0xFFu;
        if ((a[i] & mask) != (b[i] & mask)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<TrustedProxies> TrustedProxies::Parse(std::string_view list) {
    TrustedProxies trusted;
    while (true) {
        // Without a comma the entry is the rest of the list. An empty list or a trailing comma
        // gives an empty entry, which is no address and fails the parse.
        const std::size_t comma = list.find(',');
        const std::string_view entry = list.substr(0, comma);
        const std::size_t slash = entry.find('/');
        boost::system::error_code ec;
        const ip::address base = ip::make_address(std::string(entry.substr(0, slash)), ec);
        // An address with a scope id is refused, because Contains compares address bytes, which do
        // not include the scope.
        if (ec || (base.is_v6() && base.to_v6().scope_id() != 0)) {
            return std::nullopt;
        }
        Network network{Unmapped(base), base.is_v4() ? 32u : 128u};
        if (slash != std::string_view::npos) {
            const std::string_view bits = entry.substr(slash + 1);
            unsigned value = 0;
            const auto [end, error] = std::from_chars(bits.data(), bits.data() + bits.size(), value);
            // from_chars stops at the first non-digit, so the end has to be checked as well to
            // refuse "8x".
            if (bits.empty() || error != std::errc() || end != bits.data() + bits.size() ||
                value > (base.is_v4() ? 32u : 128u)) {
                return std::nullopt;
            }
            network.Bits = value;
            // A mapped IPv4 prefix (::ffff:10.0.0.0/104) is the IPv4 prefix it maps.
            if (base.is_v6() && network.Base.is_v4()) {
                // With 104 the IPv4 prefix is 104 - 96 = 8 bits. Below 96 the prefix reaches
                // outside the mapped range, which no IPv4 prefix can express.
                if (value < 96) {
                    return std::nullopt;
                }
                network.Bits = value - 96;
            }
        }
        trusted._networks.push_back(network);
        if (comma == std::string_view::npos) {
            return trusted;
        }
        list.remove_prefix(comma + 1);
    }
}

bool TrustedProxies::Contains(const ip::address& peer) const {
    const ip::address address = Unmapped(peer);
    // Only networks of the peer's own family count: ::/0 does not cover an IPv4 peer.
    for (const Network& network : _networks) {
        if (address.is_v4() && network.Base.is_v4()) {
            if (SamePrefix(address.to_v4().to_bytes(), network.Base.to_v4().to_bytes(), network.Bits)) {
                return true;
            }
        } else if (address.is_v6() && network.Base.is_v6()) {
            if (SamePrefix(address.to_v6().to_bytes(), network.Base.to_v6().to_bytes(), network.Bits)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace Zarvek::Server
