#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Zarvek::Platform {

// A secure WebSocket address split into what the connection needs: the host (a name, or an
// IP address without brackets), the port (443 unless given) and the request target (the path
// and any query, "/" when empty). Only "wss://" is accepted: the game never talks in the clear.
struct WebSocketUrl {
    std::string Host;
    std::string Port = "443";
    std::string Target = "/";
    // The host as written in the URL, with brackets and a port that is not the default: the
    // value of the Host header.
    std::string HostHeader;

    // The parts of url, or nothing with why in error.
    static std::optional<WebSocketUrl> Parse(std::string_view url, std::string* error = nullptr);
};

} // namespace Zarvek::Platform
