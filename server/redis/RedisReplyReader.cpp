#include "server/redis/RedisReplyReader.h"

#include <hiredis/hiredis.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace Zarvek::Server {

redisReplyObjectFunctions* RedisReplyReader::Functions() {
    static redisReplyObjectFunctions functions{&CreateString, &CreateArray, &CreateInteger, &CreateNil,
                                               &FreeObject};
    return &functions;
}

RedisReplyReader::RedisReplyReader(std::size_t maxReplyBytes) : _maxReplyBytes(maxReplyBytes) {
    _reader = redisReaderCreateWithFunctions(Functions());
    if (_reader == nullptr) {
        throw std::bad_alloc();
    }
    // (hiredis's macro for this casts the pointer to int.)
    _reader->privdata = this;
}

RedisReplyReader::~RedisReplyReader() {
    redisReaderFree(_reader);
}

bool RedisReplyReader::Feed(std::string_view bytes) {
    if (Broken()) {
        return false;
    }
    if (redisReaderFeed(_reader, bytes.data(), bytes.size()) != REDIS_OK) {
        _error = "out of memory";
        return false;
    }
    return true;
}

bool RedisReplyReader::CheckBuffered() {
    // Checked once every complete reply is out: what still waits in the buffer is the
    // unfinished part of one reply (a long string is handed over only when it is all there),
    // so this is where a huge one is stopped, at most one read past the limit.
    if (_reader->len - _reader->pos + _replyBytes > _maxReplyBytes) {
        _error = "reply too large";
        return false;
    }
    return true;
}

std::optional<RedisReply> RedisReplyReader::Next() {
    if (Broken()) {
        return std::nullopt;
    }
    void* object = nullptr;
    if (redisReaderGetReply(_reader, &object) != REDIS_OK) {
        _error = _overLimit ? "reply too large" : std::string("protocol error: ") + _reader->errstr;
        return std::nullopt;
    }
    if (object == nullptr) {
        CheckBuffered();
        return std::nullopt;
    }
    std::unique_ptr<RedisReply> reply(static_cast<RedisReply*>(object));
    _replyBytes = 0;
    return std::move(*reply);
}

RedisReply* RedisReplyReader::Place(const redisReadTask* task, std::size_t cost) {
    auto* self = static_cast<RedisReplyReader*>(task->privdata);
    if (self == nullptr) {
        return nullptr;
    }
    if (cost > self->_maxReplyBytes - self->_replyBytes) {
        self->_overLimit = true;
        return nullptr;
    }
    self->_replyBytes += cost;
    if (task->parent == nullptr) {
        return new (std::nothrow) RedisReply();
    }
    auto* parent = static_cast<RedisReply*>(task->parent->obj);
    return &parent->Elements[static_cast<std::size_t>(task->idx)];
}

void* RedisReplyReader::CreateString(const redisReadTask* task, char* text, std::size_t length) {
    RedisReply* reply = Place(task, length);
    if (reply == nullptr) {
        return nullptr;
    }
    switch (task->type) {
    case REDIS_REPLY_ERROR:
        reply->Type = RedisReply::Kind::Error;
        break;
    case REDIS_REPLY_STATUS:
        reply->Type = RedisReply::Kind::Status;
        break;
    default:
        reply->Type = RedisReply::Kind::String;
        break;
    }
    reply->Text.assign(text, length);
    return reply;
}

void* RedisReplyReader::CreateArray(const redisReadTask* task, int elements) {
    const std::size_t count = elements > 0 ? static_cast<std::size_t>(elements) : 0;
    // Counted before the elements are made: a header claiming billions costs nothing.
    if (count > (std::size_t(-1) - sizeof(RedisReply)) / sizeof(RedisReply)) {
        return nullptr;
    }
    RedisReply* reply = Place(task, count * sizeof(RedisReply));
    if (reply == nullptr) {
        return nullptr;
    }
    reply->Type = RedisReply::Kind::Array;
    reply->Elements.resize(count);
    return reply;
}

void* RedisReplyReader::CreateInteger(const redisReadTask* task, long long value) {
    RedisReply* reply = Place(task, 0);
    if (reply == nullptr) {
        return nullptr;
    }
    reply->Type = RedisReply::Kind::Integer;
    reply->Integer = value;
    return reply;
}

void* RedisReplyReader::CreateNil(const redisReadTask* task) {
    RedisReply* reply = Place(task, 0);
    if (reply != nullptr) {
        reply->Type = RedisReply::Kind::Nil;
    }
    return reply;
}

void RedisReplyReader::FreeObject(void* object) {
    // hiredis frees only the root; the elements live inside it.
    delete static_cast<RedisReply*>(object);
}

} // namespace Zarvek::Server
