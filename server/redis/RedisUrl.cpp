#include "server/redis/RedisUrl.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace Zarvek::Server {

namespace {

constexpr std::string_view Scheme = "redis://";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length test has to come first: std::equal reads as many characters of text as the prefix
    // has. Only text is folded to lower case, so the prefix must be given in lower case.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
           });
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Percent-decodes a user or password; nothing when an escape is broken.
std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two characters after the '%'. "%41" passes (0 + 2 < 3) and gives 4 * 16
        // + 1 = 65, 'A'; "%4" stops here.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Digits only (no sign, no spaces), within [0, max].
std::optional<long> Number(std::string_view text, long max) {
    // Ten digits are enough for INT_MAX, 2147483647; leading zeros count towards the ten.
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > max) {
        return std::nullopt;
    }
    return value;
}

bool IsHostName(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '_';
    });
}

// Checks the characters only, not whether the groups form an address.
bool IsIpv6(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
               c == '.';
    });
}

} // namespace

std::optional<RedisUrl> RedisUrl::Parse(std::string_view text) {
    if (!StartsWithNoCase(text, Scheme)) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(Scheme.size());
    RedisUrl url;

    // The database number is digits, so the last '@' ends the login even when an unescaped
    // password holds one.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        const std::string_view login = rest.substr(0, at);
        rest = rest.substr(at + 1);
        // The first colon splits the login, so a password may hold further colons unescaped, while
        // a colon in the user must be written %3A.
        const std::size_t colon = login.find(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        std::optional<std::string> user = Decode(login.substr(0, colon));
        std::optional<std::string> password = Decode(login.substr(colon + 1));
        // An empty user with a password is a valid login, and so is ":@", which leaves both empty.
        if (!user || !password || (!user->empty() && password->empty())) {
            return std::nullopt;
        }
        url.User = std::move(*user);
        url.Password = std::move(*password);
    }

    std::string_view address = rest;
    if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
        address = rest.substr(0, slash);
        const std::string_view path = rest.substr(slash + 1);
        // A bare trailing slash keeps the default database 0. In "/1/2" the second slash is no
        // digit, so the whole address is refused.
        if (!path.empty()) {
            const std::optional<long> database = Number(path, INT_MAX);
            if (!database) {
                return std::nullopt;
            }
            url.Database = static_cast<int>(*database);
        }
    }

    std::string_view port;
    if (!address.empty() && address.front() == '[') {
        const std::size_t close = address.find(']');
        // The brackets are dropped from the stored host: "[::1]:6380" gives the host "::1" and
        // leaves ":6380" for the port.
        if (close == std::string_view::npos || !IsIpv6(address.substr(1, close - 1))) {
            return std::nullopt;
        }
        url.Host = std::string(address.substr(1, close - 1));
        const std::string_view after = address.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return std::nullopt;
            }
            port = after.substr(1);
            if (port.empty()) {
                return std::nullopt;
            }
        }
    } else {
        // An IPv6 host without brackets fails on this path: "::1" leaves an empty host, and
        // "fe80::1" leaves ":1" as the port, which is not digits.
        const std::size_t colon = address.find(':');
        const std::string_view host = address.substr(0, colon);
        if (!IsHostName(host)) {
            return std::nullopt;
        }
        url.Host = std::string(host);
        if (colon != std::string_view::npos) {
            port = address.substr(colon + 1);
            if (port.empty()) {
                return std::nullopt;
            }
        }
    }
    if (!port.empty()) {
        const std::optional<long> number = Number(port, 65535);
        if (!number || *number == 0) {
            return std::nullopt;
        }
        url.Port = static_cast<std::uint16_t>(*number);
    }
    return url;
}

std::string RedisUrl::Redacted() const {
    std::string text(Scheme);
    if (!Password.empty()) {
        text += User + ":***@";
    }
    // Parse stored an IPv6 host bare, so its brackets are put back here; otherwise its colons
    // would run into the port's.
    text += Host.find(':') == std::string::npos ? Host : "[" + Host + "]";
    text += ':' + std::to_string(Port) + '/' + std::to_string(Database);
    return text;
}

} // namespace Zarvek::Server
