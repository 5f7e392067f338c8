#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace Zarvek::Server {

// The load balancers whose PROXY protocol header names the client (--proxy-from): addresses
// and CIDR prefixes, IPv4 or IPv6. An IPv4 peer seen on a dual-stack socket as an IPv4-mapped
// IPv6 address matches an IPv4 entry. The listener asks it about every accepted peer.
class TrustedProxies {
public:
    // "ADDR[/BITS][,ADDR[/BITS]...]"; nothing when any entry is not an address or a prefix.
    static std::optional<TrustedProxies> Parse(std::string_view list);

    bool Empty() const { return _networks.empty(); }
    bool Contains(const boost::asio::ip::address& peer) const;

private:
    struct Network {
        boost::asio::ip::address Base;
        unsigned Bits = 0;
    };

    std::vector<Network> _networks;
};

} // namespace Zarvek::Server
