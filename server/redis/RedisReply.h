#pragma once

#include <string>
#include <vector>

namespace Zarvek::Server {

// One answer from Redis as a plain value, built by RedisReplyReader from what hiredis's reader
// parses, and handed to RedisClient's callbacks. Failure() is an Error made on this side (not
// connected, connection lost), so a caller handles both the same way.
struct RedisReply {
    enum class Kind { Nil, Status, Error, Integer, String, Array };

    Kind Type = Kind::Nil;
    std::string Text; // Status, Error, String
    long long Integer = 0;
    std::vector<RedisReply> Elements;

    bool IsError() const { return Type == Kind::Error; }
    static RedisReply Failure(std::string text);
};

} // namespace Zarvek::Server
