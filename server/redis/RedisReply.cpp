/*
 * Builds an Error reply whose Text is the given message, moved in.
 */
#include "server/redis/RedisReply.h"

#include <utility>

namespace Zarvek::Server {

RedisReply RedisReply::Failure(std::string text) {
    RedisReply reply;
    reply.Type = Kind::Error;
    reply.Text = std::move(text);
    return reply;
}

} // namespace Zarvek::Server
