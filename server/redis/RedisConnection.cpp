/*
 * Runs a repeating cycle on the io_context: Attempt resolves and connects, Connected pipelines the
 * login, LoggedIn opens the link to Send, and Fail closes it and sets the timer for the next
 * Attempt. Outgoing commands gather in _output while their callbacks wait in _pending in the same
 * order, and Received hands each reply to the front callback. Asynchronous completions carry the
 * generation they were started under and ask Gone before acting, because Close cannot call back a
 * completion that is already queued. Stop ends the cycle for good.
 */
#include "server/redis/RedisConnection.h"

#include <hiredis/hiredis.h>

#include <algorithm>

#include <boost/asio/connect.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>

namespace Zarvek::Server {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds FirstBackoff = 100ms;
constexpr std::chrono::milliseconds MaxBackoff = 2s;
constexpr auto ConnectTimeout = 5s;
constexpr auto HealthInterval = 1s;
constexpr auto ReplyTimeout = 5s;
// Commands written but not yet taken by the socket; beyond this Redis is not keeping up.
constexpr std::size_t MaxOutputBytes = 64 * 1024 * 1024;

} // namespace

// The name is built from _url, since the parameter has been moved from by then; this relies on
// _url being declared before _name.
RedisConnection::RedisConnection(boost::asio::io_context& io, RedisUrl url, ServerLog& log, std::string role)
    : _io(io), _url(std::move(url)), _log(log), _name("redis " + role + " " + _url.Redacted()), _resolver(io),
      _socket(io), _deadline(io), _retry(io), _health(io), _backoff(FirstBackoff) {}

std::string RedisConnection::Format(const std::vector<std::string>& args) {
    if (args.empty()) {
        return {};
    }
    // Lengths travel beside the pointers, so an argument may hold spaces or zero bytes. {"PING"}
    // becomes *1, $4 and PING, each ended by CR LF, 14 bytes in all.
    std::vector<const char*> pointers;
    std::vector<std::size_t> lengths;
    pointers.reserve(args.size());
    lengths.reserve(args.size());
    for (const std::string& arg : args) {
        pointers.push_back(arg.data());
        lengths.push_back(arg.size());
    }
    char* command = nullptr;
    const int length =
        redisFormatCommandArgv(&command, static_cast<int>(args.size()), pointers.data(), lengths.data());
    if (length <= 0 || command == nullptr) {
        return {};
    }
    std::string formatted(command, static_cast<std::size_t>(length));
    redisFreeCommand(command);
    return formatted;
}

void RedisConnection::Start() {
    if (_started || _stopped) {
        return;
    }
    _started = true;
    Attempt();
}

void RedisConnection::Attempt() {
    const std::uint64_t generation = ++_generation;
    // A fresh reader for each attempt, so half a reply left from the last connection cannot run
    // into the first bytes of this one.
    _reader = std::make_unique<RedisReplyReader>();
    auto self = shared_from_this();
    // One deadline spans resolving, connecting and logging in; it is cancelled in LoggedIn, or in
    // Close when the attempt fails earlier.
    _deadline.expires_after(ConnectTimeout);
    _deadline.async_wait([self, generation](boost::system::error_code error) {
        if (!error && !self->Gone(generation)) {
            self->Fail("no answer while connecting");
        }
    });
    _resolver.async_resolve(_url.Host, std::to_string(_url.Port),
                            [self, generation](boost::system::error_code error,
                                               boost::asio::ip::tcp::resolver::results_type found) {
                                if (self->Gone(generation)) {
                                    return;
                                }
                                if (error) {
                                    self->Fail("cannot resolve " + self->_url.Host + ": " + error.message());
                                    return;
                                }
                                boost::asio::async_connect(
                                    self->_socket, found,
                                    [self, generation](boost::system::error_code error, const auto&) {
                                        if (self->Gone(generation)) {
                                            return;
                                        }
                                        if (error) {
                                            self->Fail("cannot connect: " + error.message());
                                            return;
                                        }
                                        self->Connected(generation);
                                    });
                            });
}

void RedisConnection::Connected(std::uint64_t generation) {
    boost::system::error_code ignored;
    _socket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
    _socket.set_option(boost::asio::socket_base::keep_alive(true), ignored);
    Read(generation);

    // Pipelined: a refusal fails the attempt at its own reply, and the later steps' replies
    // then belong to a connection already closed.
    auto step = [this, generation](std::string what) {
        return [this, generation, what = std::move(what)](const RedisReply& reply) {
            // FailPending also answers these callbacks with an error. Close has moved the
            // generation on by then, so one failure is not handled twice.
            if (generation == _generation && reply.IsError()) {
                Fail(what + " refused: " + reply.Text);
            }
        };
    };
    // With a user AUTH takes two arguments, without one just the password. A user without a
    // password sends no AUTH at all.
    if (!_url.Password.empty()) {
        std::vector<std::string> auth{"AUTH"};
        if (!_url.User.empty()) {
            auth.push_back(_url.User);
        }
        auth.push_back(_url.Password);
        Queue(Format(auth), step("AUTH"));
    }
    if (_url.Database != 0) {
        Queue(Format({"SELECT", std::to_string(_url.Database)}), step("SELECT"));
    }
    // Replies come in order, so a good answer here means AUTH and SELECT were not refused: a
    // refusal would have changed the generation. The login steps use Queue because Send refuses
    // everything until _ready is set. Capturing plain this is enough, as the callback sits in this
    // object's own _pending, where a shared pointer would make a cycle.
    Queue(Format({"PING"}), [this, generation](const RedisReply& reply) {
        if (generation != _generation) {
            return;
        }
        if (reply.IsError()) {
            Fail("PING refused: " + reply.Text);
        } else {
            LoggedIn(generation);
        }
    });
}

void RedisConnection::LoggedIn(std::uint64_t generation) {
    // Set before the Ready handler runs, because that handler may send commands straight away.
    _ready = true;
    _deadline.cancel();
    // Reset only after a full login, so a Redis that accepts connections but refuses the login is
    // still retried at growing intervals.
    _backoff = FirstBackoff;
    _lastProblem.clear();
    _log.Line(_name + ": ready");
    WatchHealth(generation);
    if (_handlers.Ready) {
        _handlers.Ready();
    }
}

// Only one read is under way at a time: _input is shared by all reads, and Received asks for more
// only after the reader has been fed the last bytes.
void RedisConnection::Read(std::uint64_t generation) {
    _socket.async_read_some(
        boost::asio::buffer(_input),
        [self = shared_from_this(), generation](boost::system::error_code error, std::size_t bytes) {
            if (self->Gone(generation)) {
                return;
            }
            if (error) {
                self->Fail(error == boost::asio::error::eof ? "closed by Redis" : error.message());
                return;
            }
            self->Received(generation, bytes);
        });
}

void RedisConnection::Received(std::uint64_t generation, std::size_t bytes) {
    // Any callback may stop or drop this connection; then the generation has moved on.
    RedisReplyReader& reader = *_reader;
    reader.Feed({_input.data(), bytes});
    while (std::optional<RedisReply> reply = reader.Next()) {
        _lastProgress = Clock::now();
        // Push sees each reply first. A message Redis sent on its own has no entry in _pending,
        // and letting it take one would pair every later reply with the wrong command.
        if (_handlers.Push && _handlers.Push(*reply)) {
            if (generation != _generation) {
                return;
            }
            continue;
        }
        if (_pending.empty()) {
            Fail("a reply without a command");
            return;
        }
        // Taken off the queue before it is called, since the callback may send another command or
        // fail the connection, and both change _pending.
        Callback done = std::move(_pending.front());
        _pending.pop_front();
        if (done) {
            done(*reply);
        }
        if (generation != _generation) {
            return;
        }
    }
    if (reader.Broken()) {
        // The command whose reply broke the stream learns why; the others only that the
        // connection went.
        if (!_pending.empty()) {
            Callback done = std::move(_pending.front());
            _pending.pop_front();
            if (done) {
                done(RedisReply::Failure(reader.Error()));
            }
            if (generation != _generation) {
                return;
            }
        }
        Fail(reader.Error());
        return;
    }
    Read(generation);
}

// The limit counts what waits in _output plus the new command, not the chunk Flush has already
// handed to the socket.
bool RedisConnection::Send(std::string_view formatted, Callback& done) {
    if (!_ready || formatted.empty() || _output.size() + formatted.size() > MaxOutputBytes) {
        return false;
    }
    Queue(formatted, std::move(done));
    return true;
}

void RedisConnection::Queue(std::string_view formatted, Callback done) {
    // With nothing waiting, the reply clock starts now; otherwise the idle time before this
    // command would count against it.
    if (_pending.empty()) {
        _lastProgress = Clock::now();
    }
    // An empty callback is queued too, because its place is what matches the reply to the command.
    _pending.push_back(std::move(done));
    _output.append(formatted);
    Flush();
}

void RedisConnection::Flush() {
    // Asio allows one async_write on a socket at a time. Commands queued meanwhile collect in
    // _output and leave together as the next chunk.
    if (_writing || _output.empty()) {
        return;
    }
    _writing = true;
    // The completion handler shares ownership of the chunk, so the bytes stay valid until the
    // write ends, even if Close clears _output first.
    auto chunk = std::make_shared<std::string>(std::move(_output));
    _output.clear();
    boost::asio::async_write(_socket, boost::asio::buffer(*chunk),
                             [self = shared_from_this(), generation = _generation,
                              chunk](boost::system::error_code error, std::size_t) {
                                 // Checked before _writing is touched: after a reconnect that flag
                                 // belongs to the new connection's write.
                                 if (self->Gone(generation)) {
                                     return;
                                 }
                                 self->_writing = false;
                                 if (error) {
                                     self->Fail("cannot write: " + error.message());
                                     return;
                                 }
                                 self->Flush();
                             });
}

void RedisConnection::WatchHealth(std::uint64_t generation) {
    _health.expires_after(HealthInterval);
    _health.async_wait([self = shared_from_this(), generation](boost::system::error_code error) {
        if (error || self->Gone(generation)) {
            return;
        }
        if (self->_pending.empty()) {
            // This PING makes _pending non-empty, so if Redis is silent the following ticks take
            // the other branch and fail the link once more than 5 s have passed. The time runs
            // from the last reply, not from the oldest command, so a long pipeline that is still
            // being answered survives.
            self->Queue(Format({"PING"}), {});
        } else if (Clock::now() - self->_lastProgress > ReplyTimeout) {
            self->Fail("no answer for 5 s");
            return;
        }
        self->WatchHealth(generation);
    });
}

// More than a test: for an abandoned connection it calls Stop, which closes the socket and runs
// the waiting callbacks. The caller must return at once when this is true.
bool RedisConnection::Gone(std::uint64_t generation) {
    if (generation != _generation || _stopped) {
        return true;
    }
    if (_abandoned) {
        Stop("owner gone");
        return true;
    }
    return false;
}

void RedisConnection::Drop(const std::string& reason) {
    // Before Start there is nothing to drop, and Fail would set the retry timer and so begin
    // connecting.
    if (_started && !_stopped) {
        Fail(reason);
    }
}

void RedisConnection::Fail(const std::string& reason) {
    if (_stopped) {
        return;
    }
    // Read before Close clears it. It decides the log line: a lost link is logged each time, a
    // failing attempt only when its reason differs from the last.
    const bool wasReady = _ready;
    Close();
    if (wasReady) {
        _log.Line(_name + ": connection lost (" + reason + "), reconnecting");
    } else if (reason != _lastProblem) {
        _log.Line(_name + ": unavailable (" + reason + "), retrying");
    }
    _lastProblem = reason;
    // The owner hears of the loss before the callers waiting on replies do, so a caller woken
    // by "connection lost" never still reads the link as ready.
    if (_handlers.Lost) {
        _handlers.Lost(reason);
    }
    FailPending("connection lost");
    // The Lost handler or a callback may have called Stop, and then no retry may be scheduled.
    if (_stopped) {
        return;
    }
    _retry.expires_after(_backoff);
    // Takes effect from the next failure: the waits run 100, 200, 400, 800 and 1600 ms, then stay
    // at 2000 because 3200 is over the cap.
    _backoff = std::min(_backoff * 2, MaxBackoff);
    _retry.async_wait([self = shared_from_this(), generation = _generation](boost::system::error_code error) {
        if (!error && !self->Gone(generation)) {
            self->Attempt();
        }
    });
}

void RedisConnection::Stop(const std::string& reason) {
    if (_stopped) {
        return;
    }
    // Set before the callbacks run, so one that calls Stop or Drop again returns without effect.
    _stopped = true;
    Close();
    FailPending(reason);
}

void RedisConnection::Close() {
    // Moved on first, so that the completions cancelled below, which still run, find themselves
    // outdated in Gone.
    ++_generation;
    _ready = false;
    _writing = false;
    // Unsent commands are discarded, not carried over to the next connection; their callbacks are
    // failed by FailPending.
    _output.clear();
    boost::system::error_code ignored;
    _socket.close(ignored);
    _resolver.cancel();
    _deadline.cancel();
    _retry.cancel();
    _health.cancel();
}

void RedisConnection::FailPending(const std::string& text) {
    std::deque<Callback> pending;
    // Swapped out so that each callback runs once, even if one of them leads back here: that call
    // finds an empty queue.
    pending.swap(_pending);
    const RedisReply failure = RedisReply::Failure(text);
    for (Callback& done : pending) {
        if (done) {
            done(failure);
        }
    }
}

} // namespace Zarvek::Server
