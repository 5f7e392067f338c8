/*
 * Runs the asynchronous Redis client against real Redis processes that the tests stop, restart,
 * freeze or protect with a password. Commands go out from the test's threads, and their callbacks
 * run on the fixture's io thread; Call waits for one reply, while direct use of Command leaves
 * many in flight. Replies arrive in the order of the commands, which several tests rely on to know
 * that earlier ones are finished. What a callback writes is therefore atomic, locked, or read back
 * on the io thread.
 */
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "server/redis/RedisClient.h"
#include "server/redis/RedisReplyReader.h"
#include "tests/server/support/RedisFixture.h"
#include "tests/server/support/RedisProcess.h"

namespace Zarvek::Testing {
namespace {

using Server::RedisClient;
using Server::RedisReply;
using Kind = Server::RedisReply::Kind;
using State = Server::RedisClient::State;
using testing::HasSubstr;

// Each test has a Redis process of its own, so keys and client counts from one cannot disturb
// another.
class RedisClientTest : public RedisFixture {
protected:
    RedisProcess _redis;
};

TEST_F(RedisClientTest, RepliesCarryTheirKinds) {
    auto client = Connect(_redis.Url());
    const RedisReply set = Call(*client, {"SET", "name", "value"});
    EXPECT_EQ(set.Type, Kind::Status);
    EXPECT_EQ(set.Text, "OK");
    const RedisReply get = Call(*client, {"GET", "name"});
    EXPECT_EQ(get.Type, Kind::String);
    EXPECT_EQ(get.Text, "value");
    EXPECT_EQ(Call(*client, {"GET", "missing"}).Type, Kind::Nil);
    const RedisReply incr = Call(*client, {"INCRBY", "count", "41"});
    EXPECT_EQ(incr.Type, Kind::Integer);
    EXPECT_EQ(incr.Integer, 41);

    // An argument with spaces, quotes and line breaks is one argument, never more commands.
    const std::string tricky = "a b \"c\"\r\nDEL name\r\n";
    // The empty second argument checks that zero-length values survive as elements too.
    Call(*client, {"RPUSH", "list", tricky, ""});
    Call(*client, {"RPUSH", "list", "3"});
    const RedisReply list = Call(*client, {"LRANGE", "list", "0", "-1"});
    ASSERT_EQ(list.Type, Kind::Array);
    ASSERT_EQ(list.Elements.size(), 3u);
    EXPECT_EQ(list.Elements[0].Text, tricky);
    EXPECT_EQ(list.Elements[1].Text, "");
    EXPECT_EQ(list.Elements[2].Text, "3");
    // The key is still there, so the DEL inside the tricky argument was not run as a command.
    EXPECT_EQ(Call(*client, {"GET", "name"}).Text, "value");
    // Nil can also occur inside an array, where it must stay distinct from an empty string.
    EXPECT_EQ(Call(*client, {"MGET", "missing", "name"}).Elements.at(0).Type, Kind::Nil);
}

TEST_F(RedisClientTest, ErrorsFromRedisReachTheCallbackAndTheConnectionGoesOn) {
    auto client = Connect(_redis.Url());
    Call(*client, {"SET", "text", "v"});
    const RedisReply wrongType = Call(*client, {"LPUSH", "text", "x"});
    EXPECT_TRUE(wrongType.IsError());
    EXPECT_THAT(wrongType.Text, HasSubstr("WRONGTYPE"));
    EXPECT_TRUE(Call(*client, {"NOSUCHCOMMAND"}).IsError());
    EXPECT_EQ(Call(*client, {"GET", "text"}).Text, "v");
    // An error reply is an ordinary answer: it must neither close the connection nor cause a
    // reconnect.
    EXPECT_EQ(client->CurrentState(), State::Ready);
    EXPECT_EQ(client->Reconnects(), 0u);
}

TEST_F(RedisClientTest, PipelinedCommandsAnswerInOrderFromEveryThread) {
    auto client = Connect(_redis.Url());
    constexpr int Threads = 4;
    constexpr int PerThread = 500;
    // Sized before the threads start, so the outer vector never moves while callbacks index into
    // it.
    std::vector<std::vector<long long>> seen(Threads);
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < Threads; ++t) {
        // t is captured by value, since the loop changes it while the thread runs.
        senders.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                // Callbacks all run on the one io thread, so seen needs no lock.
                client->Command({"INCR", "counter" + std::to_string(t)}, [&, t](const RedisReply& reply) {
                    seen[t].push_back(reply.Integer);
                    ++answered;
                });
            }
        });
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    // The callbacks refer to local variables, so the test has to see them all finished before it
    // can leave.
    ASSERT_TRUE(WaitUntil([&] { return answered == Threads * PerThread; }));
    std::vector<long long> expected;
    for (int i = 1; i <= PerThread; ++i) {
        expected.push_back(i);
    }
    // Reading where the callbacks write avoids a data race. Each thread increments its own
    // counter, so replies in order read 1, 2, up to 500, and a swapped or lost reply shows up as a
    // different sequence.
    OnIoThread([&] {
        for (int t = 0; t < Threads; ++t) {
            EXPECT_EQ(seen[t], expected) << "thread " << t;
        }
    });
}

TEST_F(RedisClientTest, WithoutRedisCommandsFailAtOnceButNeverInsideTheCall) {
    _redis.Stop();
    std::vector<State> states;
    std::mutex statesMutex;
    auto client = RedisClient::Create(_io, *Server::RedisUrl::Parse(_redis.Url()), *_log);
    // Registered before Start, so that the first change cannot be missed.
    client->OnStateChange([&](State state) {
        std::lock_guard lock(statesMutex);
        states.push_back(state);
    });
    // This is also the state before Start, and the final check shows that it is not reported as a
    // change.
    EXPECT_EQ(client->CurrentState(), State::Connecting);
    client->Start();
    ASSERT_TRUE(WaitUntil([&] { return client->CurrentState() == State::Down; }));

    bool returned = false;
    std::promise<std::string> answer;
    // Command is called on the io thread itself, the one place where a callback could run before
    // the call returns. In that case returned would still be false and the answer would say so.
    // Both sides run on this one thread, so a plain bool is enough.
    OnIoThread([&] {
        client->Command({"PING"}, [&](const RedisReply& reply) {
            answer.set_value(returned ? reply.Text : "ran inside Command");
        });
        returned = true;
    });
    std::future<std::string> text = answer.get_future();
    ASSERT_EQ(text.wait_for(Patience), std::future_status::ready);
    EXPECT_EQ(text.get(), "not connected");

    // It keeps trying with backoff and reports the change to Down once, not every attempt.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    std::lock_guard lock(statesMutex);
    // Exactly one entry: repeated failed attempts add nothing.
    EXPECT_EQ(states, std::vector<State>{State::Down});
}

TEST_F(RedisClientTest, StopFailsEveryCommandInFlightOnce) {
    auto client = Connect(_redis.Url());
    // Enough commands, with 100-byte values, that many are likely to be unanswered when Stop is
    // called.
    constexpr int Count = 5000;
    std::vector<std::atomic<int>> calls(Count);
    std::atomic<int> failures{0};
    for (int i = 0; i < Count; ++i) {
        client->Command({"SET", "k" + std::to_string(i), std::string(100, 'x')},
                        [&, i](const RedisReply& reply) {
                            // Counted for each command separately, because a total could hide one
                            // callback missing and another running twice.
                            ++calls[i];
                            if (reply.IsError()) {
                                ++failures;
                            }
                        });
    }
    client->Stop();
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::atomic<int>& c : calls) {
            if (c == 0) {
                return false;
            }
        }
        return true;
    }));
    // All have been called at least once by now; this pause lets a wrong second call show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(calls[i], 1) << i;
    }
    EXPECT_EQ(client->CurrentState(), State::Down);
    // A stopped client still answers new commands, with an error, instead of leaving the caller
    // waiting.
    EXPECT_TRUE(Call(*client, {"PING"}).IsError());
}

// Redis's count of its clients, redis-cli's own connection included.
int ConnectedClients(const RedisProcess& redis) {
    const std::string info = redis.Cli({"INFO", "clients"});
    const std::size_t at = info.find("connected_clients:");
    // 18 is the length of "connected_clients:", and stoi stops at the line break after the number.
    // A missing field gives -1, which matches no expected count.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 18));
}

TEST_F(RedisClientTest, DroppingTheLastReferenceClosesTheConnection) {
    auto client = Connect(_redis.Url());
    auto other = Connect(_redis.Url());
    // Two clients plus the redis-cli that asks.
    ASSERT_EQ(ConnectedClients(_redis), 3);
    // If pending reads or timers kept the client alive, its connection would stay open and the
    // count would not fall to 2.
    client.reset();
    EXPECT_TRUE(WaitUntil([&] { return ConnectedClients(_redis) == 2; }));
    EXPECT_EQ(Call(*other, {"PING"}).Text, "PONG");
}

TEST_F(RedisClientTest, LargeValuesRoundTrip) {
    auto client = Connect(_redis.Url());
    std::string value;
    // 131 is odd, so i * 131 % 256 runs through all 256 byte values before it repeats, until 8 MiB
    // are filled.
    for (std::size_t i = 0; value.size() < 8 * 1024 * 1024; ++i) {
        value += static_cast<char>(i * 131 % 256); // every byte value, \0 and \r\n included
    }
    // The 7 extra bytes keep the length off a round buffer size.
    const std::string small = value.substr(0, 1024 * 1024 + 7);
    std::atomic<int> done{0};
    client->Command({"SET", "big", value}, [&](const RedisReply&) { ++done; });
    client->Command({"SET", "small", small}, [&](const RedisReply&) { ++done; });
    EXPECT_EQ(Call(*client, {"STRLEN", "big"}).Integer, static_cast<long long>(value.size()));
    // Safe to check without waiting: the STRLEN reply comes after those of both SETs, so their
    // callbacks have already run.
    EXPECT_EQ(done, 2);
    const RedisReply both = Call(*client, {"MGET", "small", "big"});
    ASSERT_EQ(both.Elements.size(), 2u);
    // EXPECT_TRUE on a comparison, because EXPECT_EQ would print megabytes of binary data on
    // failure.
    EXPECT_TRUE(both.Elements[0].Text == small);
    EXPECT_TRUE(both.Elements[1].Text == value);
}

TEST_F(RedisClientTest, RepliesOverTheLimitAreRefusedAndTheClientReconnects) {
    auto client = Connect(_redis.Url());
    constexpr std::size_t Limit = Server::RedisReplyReader::DefaultMaxReplyBytes;
    // Made inside Redis, so only the replies are large.
    Call(*client, {"SETRANGE", "huge", std::to_string(Limit + 1000), "x"});
    // Each element is only one character, so the list is well below the limit on the wire. It goes
    // over only if every element is counted as a whole RedisReply object, which is the memory the
    // client would really use.
    const std::string elements = std::to_string(Limit / sizeof(RedisReply) + 1000);
    Call(*client, {"EVAL", "for i = 1, tonumber(ARGV[1]) do redis.call('RPUSH', KEYS[1], 'x') end return 1",
                   "1", "many", elements});
    EXPECT_EQ(Call(*client, {"LLEN", "many"}).Integer, std::stoll(elements));

    // Waits for an exact number of reconnects, since the state alone might still be Ready from
    // before the drop.
    auto reconnected = [&](std::uint64_t times) {
        return WaitUntil(
            [&] { return client->Reconnects() == times && client->CurrentState() == State::Ready; });
    };
    EXPECT_EQ(Call(*client, {"GET", "huge"}).Text, "reply too large");
    ASSERT_TRUE(reconnected(1));
    EXPECT_EQ(Call(*client, {"LRANGE", "many", "0", "-1"}).Text, "reply too large");
    ASSERT_TRUE(reconnected(2));
    // The same list can be read in small parts, so it is the size of the reply that was refused
    // and not the key.
    EXPECT_EQ(Call(*client, {"LRANGE", "many", "0", "2"}).Elements.size(), 3u);
}

TEST_F(RedisClientTest, ComesBackByItselfAfterRedisRestarts) {
    std::vector<State> states;
    std::mutex statesMutex;
    auto client = RedisClient::Create(_io, *Server::RedisUrl::Parse(_redis.Url()), *_log);
    client->OnStateChange([&](State state) {
        std::lock_guard lock(statesMutex);
        states.push_back(state);
    });
    client->Start();
    ASSERT_TRUE(WaitUntil([&] { return client->CurrentState() == State::Ready; }));
    Call(*client, {"SET", "before", "1"});

    _redis.Stop();
    ASSERT_TRUE(WaitUntil([&] { return client->CurrentState() == State::Down; }));
    // Sent while down, so it fails at once and is not kept for the new connection.
    EXPECT_EQ(Call(*client, {"GET", "before"}).Text, "not connected");

    _redis.Start();
    // Allows more time than usual, because the client may be in the middle of a backoff delay when
    // Redis returns.
    ASSERT_TRUE(WaitUntil([&] { return client->CurrentState() == State::Ready; }, std::chrono::seconds(5)));
    EXPECT_EQ(Call(*client, {"SET", "after", "2"}).Text, "OK");
    // Asks through redis-cli, so the write is confirmed independently of the client; redis-cli
    // adds the line break.
    EXPECT_EQ(_redis.Cli({"GET", "after"}), "2\n");
    // The first connection does not count as a reconnect.
    EXPECT_EQ(client->Reconnects(), 1u);
    std::lock_guard lock(statesMutex);
    EXPECT_EQ(states, (std::vector<State>{State::Ready, State::Down, State::Ready}));
}

TEST_F(RedisClientTest, AFrozenRedisCountsAsDown) {
    auto client = Connect(_redis.Url());
    // A paused process keeps its socket open, so no close reaches the client and only its own time
    // limit can reveal the trouble.
    _redis.Pause();
    const auto asked = Clock::now();
    // This command was already sent when the connection was given up, hence "connection lost" and
    // not the "not connected" of a command issued while down.
    EXPECT_EQ(Call(*client, {"PING"}).Text, "connection lost");
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(8));
    EXPECT_NE(client->CurrentState(), State::Ready);
    _redis.Resume();
    EXPECT_TRUE(WaitUntil([&] { return client->CurrentState() == State::Ready; }));
    EXPECT_EQ(Call(*client, {"PING"}).Text, "PONG");
}

TEST_F(RedisClientTest, SelectsTheDatabaseOfTheUrl) {
    auto client = Connect(_redis.Url() + "/5");
    Call(*client, {"SET", "where", "five"});
    // Checked from outside in databases 5 and 0, since the client would read its own write back
    // from a wrong database as well.
    EXPECT_EQ(_redis.Cli({"-n", "5", "GET", "where"}), "five\n");
    EXPECT_EQ(_redis.Cli({"-n", "0", "EXISTS", "where"}), "0\n");
}

class RedisClientLoginTest : public RedisFixture {
protected:
    static constexpr const char* Password = "correct horse 7";
    RedisProcess _redis{{"--requirepass", Password}};

    std::string UrlWith(const std::string& login) const {
        // login is put in as it is, so callers must percent-encode spaces themselves.
        return "redis://" + login + "@127.0.0.1:" + std::to_string(_redis.Port());
    }
};

TEST_F(RedisClientLoginTest, LogsInWithThePasswordOrAnAclUser) {
    // Nothing stands before the colon, so only a password is sent; %20 has to be decoded to match
    // the real one.
    auto client = Connect(UrlWith(":correct%20horse%207"));
    EXPECT_EQ(Call(*client, {"SET", "zarvek:a", "1"}).Text, "OK");

    // The user may run all commands, but only on keys that start with zarvek:, so reading "other"
    // below must be refused with NOPERM.
    _redis.Cli({"ACL", "SETUSER", "node", "on", ">node pass", "~zarvek:*", "+@all"});
    auto user = Connect(UrlWith("node:node%20pass"));
    EXPECT_EQ(Call(*user, {"GET", "zarvek:a"}).Text, "1");
    EXPECT_THAT(Call(*user, {"GET", "other"}).Text, HasSubstr("NOPERM"));
}

TEST_F(RedisClientLoginTest, AWrongPasswordStaysDownAndIsNeverLogged) {
    auto client = Connect(UrlWith(":wrong%20secret"), false);
    ASSERT_TRUE(WaitUntil([&] { return client->CurrentState() == State::Down; }));
    EXPECT_EQ(Call(*client, {"PING"}).Text, "not connected");
    // Leaves room for further attempts, none of which may end in Ready.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(client->CurrentState(), State::Down);
    // No login at all: Redis accepts the connection but answers NOAUTH, and that must count as
    // down too.
    auto none = Connect(_redis.Url(), false);
    ASSERT_TRUE(WaitUntil([&] { return none->CurrentState() == State::Down; }));

    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("AUTH refused"));
    EXPECT_THAT(log, HasSubstr("NOAUTH"));
    // The address is still logged, with the password masked.
    EXPECT_THAT(log, HasSubstr("redis://:***@127.0.0.1"));
    // Both the decoded and the percent-encoded spelling must be absent, since either would reveal
    // the password.
    EXPECT_THAT(log, testing::Not(HasSubstr("wrong secret")));
    EXPECT_THAT(log, testing::Not(HasSubstr("wrong%20secret")));
}

} // namespace
} // namespace Zarvek::Testing
