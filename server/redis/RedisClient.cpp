/*
 * Carries calls from other threads to a connection that runs on one io_context. Start, Stop and
 * Command each post their work there, and the posted work holds a reference to the client until it
 * has run. Events travel back through handlers that hold only weak references and end in Change,
 * which publishes the state through an atomic.
 */
#include "server/redis/RedisClient.h"

#include <boost/asio/post.hpp>

namespace Zarvek::Server {

std::shared_ptr<RedisClient> RedisClient::Create(boost::asio::io_context& io, RedisUrl url, ServerLog& log) {
    return std::make_shared<RedisClient>(Token{}, io, std::move(url), log);
}

RedisClient::RedisClient(Token, boost::asio::io_context& io, RedisUrl url, ServerLog& log)
    : _io(io), _connection(std::make_shared<RedisConnection>(io, std::move(url), log, "client")) {}

RedisClient::~RedisClient() {
    // The connection's own completions keep it alive; without this it would go on
    // reconnecting for nobody.
    _connection->Abandon();
}

void RedisClient::Start() {
    // The client owns the connection and the connection keeps these handlers, so a strong
    // reference here would be a cycle and the destructor would never run.
    std::weak_ptr<RedisClient> weak = weak_from_this();
    RedisConnection::Handlers handlers;
    handlers.Ready = [weak] {
        if (auto self = weak.lock()) {
            // The first login is not a reconnect: three logins leave the counter at 2.
            if (self->_everReady) {
                ++self->_reconnects;
            }
            self->_everReady = true;
            self->Change(State::Ready);
        }
    };
    handlers.Lost = [weak](const std::string&) {
        if (auto self = weak.lock()) {
            self->Change(State::Down);
        }
    };
    boost::asio::post(_io, [self = shared_from_this(), handlers = std::move(handlers)]() mutable {
        self->_connection->SetHandlers(std::move(handlers));
        self->_connection->Start();
    });
}

void RedisClient::Stop() {
    boost::asio::post(_io, [self = shared_from_this()] {
        self->_connection->Stop("client stopped");
        // The connection's Stop does not call Lost, so the state is changed here.
        self->Change(State::Down);
    });
}

void RedisClient::Command(std::vector<std::string> args, Callback done) {
    // Formatted on the caller's thread, which spares the io thread the work.
    boost::asio::post(_io, [self = shared_from_this(), command = RedisConnection::Format(args),
                            done = std::move(done)]() mutable {
        if (command.empty()) {
            if (done) {
                done(RedisReply::Failure("empty command"));
            }
            return;
        }
        if (!self->_connection->IsReady()) {
            if (done) {
                done(RedisReply::Failure("not connected"));
            }
            return;
        }
        // Send moves from done only when it accepts the command, so after a refusal the callback
        // is still here to be called.
        if (!self->_connection->Send(command, done)) {
            if (done) {
                done(RedisReply::Failure("too many commands waiting"));
            }
        }
    });
}

void RedisClient::Change(State state) {
    if (_state.exchange(state) != state && _stateHandler) {
        _stateHandler(state);
    }
}

} // namespace Zarvek::Server
