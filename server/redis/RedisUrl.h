#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zarvek::Server {

// Where a node's Redis is and how to log in to it, read from a redis:// address given on the
// command line. The password is a secret: it is only ever sent to Redis, and Redacted() is the
// form for logs and messages. Used by RedisClient and RedisSubscriber.
struct RedisUrl {
    std::string Host = "127.0.0.1";
    std::uint16_t Port = 6379;
    std::string User;     // ACL user, may be empty
    std::string Password; // never logged; Redacted() shows "***"
    int Database = 0;

    // redis://[[user]:password@]host[:port][/db], user and password percent-encoded where
    // needed, an IPv6 host in brackets. Anything else (another scheme, a query, a port out of
    // range, a user without a password) gives nothing.
    static std::optional<RedisUrl> Parse(std::string_view text);
    // redis://[user:***@]host:port/db
    std::string Redacted() const;
};

} // namespace Zarvek::Server
