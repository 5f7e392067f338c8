#include "platform/net/WebSocketUrl.h"

#include <algorithm>
#include <cctype>

namespace Zarvek::Platform {

namespace {

constexpr std::string_view Scheme = "wss://";

std::optional<WebSocketUrl> Fail(std::string* error, std::string why) {
    if (error != nullptr) {
        *error = std::move(why);
    }
    return std::nullopt;
}

bool IsPort(std::string_view text) {
    // At most five digits reach std::stoi, so it cannot overflow; "99999" gets through and fails
    // the range check instead.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char ch) {
            return std::isdigit(static_cast<unsigned char>(ch)) != 0;
        })) {
        return false;
    }
    const int value = std::stoi(std::string(text));
    return value >= 1 && value <= 65535;
}

bool IsHostName(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        // The cast is needed because std::isalnum is undefined for negative values, which
        // non-ASCII bytes are where char is signed.
        return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '-' || ch == '.' || ch == '_';
    });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The size test must come first: std::equal reads prefix.size() characters from text without
    // checking its end.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::optional<WebSocketUrl> WebSocketUrl::Parse(std::string_view url, std::string* error) {
    if (!StartsWithIgnoringCase(url, Scheme)) {
        return Fail(error, "Invalid URL: only wss:// addresses are supported");
    }
    std::string_view rest = url.substr(Scheme.size());
    const std::size_t targetStart = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, targetStart);
    std::string_view target =
        targetStart == std::string_view::npos ? std::string_view() : rest.substr(targetStart);
    // A fragment is for the client only and is not part of a request, so "/a#b" becomes "/a".
    if (const std::size_t fragment = target.find('#'); fragment != std::string_view::npos) {
        target = target.substr(0, fragment);
    }
    // Tested before the port split, which would turn "user:pw@host" into host "user" and port
    // "pw@host" and report the wrong reason.
    if (authority.find('@') != std::string_view::npos) {
        return Fail(error, "Invalid URL: user information is not supported");
    }

    WebSocketUrl result;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return Fail(error, "Invalid URL: unterminated IPv6 address");
        }
        // For "[::1]:8080" the bracket closes at index 4, giving host "::1" and leaving ":8080"
        // for the port.
        result.Host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return Fail(error, "Invalid URL: unexpected text after the IPv6 address");
            }
            portText = after.substr(1);
        }
        if (result.Host.empty() ||
            result.Host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) {
            return Fail(error, "Invalid URL: malformed IPv6 address");
        }
    } else {
        // An IPv6 address without brackets fails here: "::1" splits into host ":" and port "1",
        // and IsHostName refuses the colon.
        const std::size_t colon = authority.rfind(':');
        result.Host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
        }
        if (!IsHostName(result.Host)) {
            return Fail(error, "Invalid URL: missing or malformed host");
        }
    }
    // A bare trailing colon also leaves portText empty; the second test makes "host:" an error
    // instead of a silent 443.
    if (!portText.empty() || authority.ends_with(':')) {
        if (!IsPort(portText)) {
            return Fail(error, "Invalid URL: malformed port");
        }
        result.Port = std::string(portText);
    }
    if (target.empty()) {
        result.Target = "/";
    } else if (target.front() == '?') {
        result.Target = "/" + std::string(target);
    } else {
        result.Target = std::string(target);
    }
    if (result.Target.find_first_of(" \r\n\t") != std::string::npos) {
        return Fail(error, "Invalid URL: blanks in the path");
    }
    // Only a bracketed host can contain a colon, so this restores the brackets that were stripped
    // above.
    const bool bracketed = result.Host.find(':') != std::string::npos;
    result.HostHeader = bracketed ? "[" + result.Host + "]" : result.Host;
    if (result.Port != "443") {
        result.HostHeader += ":" + result.Port;
    }
    return result;
}

} // namespace Zarvek::Platform
