#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "server/redis/RedisReply.h"

struct redisReader;
struct redisReadTask;
struct redisReplyObjectFunctions;

namespace Zarvek::Server {

// Turns the bytes of one Redis connection into RedisReply values with hiredis's reader, and
// bounds what one reply may cost: the bytes waiting for a reply to complete and the reply
// built so far (its strings and its elements) together stay under a limit, so a broken or
// hostile Redis cannot make the server allocate without end. The reader builds RedisReply
// values directly through its object hooks, which is also where element counts are checked
// before anything is allocated for them. Used by RedisConnection, one per connection attempt.
class RedisReplyReader {
public:
    static constexpr std::size_t DefaultMaxReplyBytes = 32 * 1024 * 1024;

    explicit RedisReplyReader(std::size_t maxReplyBytes = DefaultMaxReplyBytes);
    ~RedisReplyReader();
    RedisReplyReader(const RedisReplyReader&) = delete;
    RedisReplyReader& operator=(const RedisReplyReader&) = delete;

    // False when the stream is broken (see Error); nothing more can be read from it then.
    bool Feed(std::string_view bytes);
    // Call until it gives nothing after every Feed: the size limit is checked then.
    // The next complete reply, or nothing when more bytes are needed or the stream is broken.
    std::optional<RedisReply> Next();
    bool Broken() const { return !_error.empty(); }
    const std::string& Error() const { return _error; }

private:
    static redisReplyObjectFunctions* Functions();
    static void* CreateString(const redisReadTask* task, char* text, std::size_t length);
    static void* CreateArray(const redisReadTask* task, int elements);
    static void* CreateInteger(const redisReadTask* task, long long value);
    static void* CreateNil(const redisReadTask* task);
    static void FreeObject(void* object);
    // The reply object for task: a new root, or its slot in the parent's elements. Nothing
    // when cost would take the reply over the limit.
    static RedisReply* Place(const redisReadTask* task, std::size_t cost);
    bool CheckBuffered();

    redisReader* _reader = nullptr;
    std::size_t _maxReplyBytes;
    std::size_t _replyBytes = 0;
    bool _overLimit = false;
    std::string _error;
};

} // namespace Zarvek::Server
