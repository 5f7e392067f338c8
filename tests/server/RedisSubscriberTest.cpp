#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "server/redis/RedisSubscriber.h"
#include "tests/server/support/RedisFixture.h"
#include "tests/server/support/RedisProcess.h"

namespace Zarvek::Testing {
namespace {

using Server::RedisSubscriber;
using State = Server::RedisSubscriber::State;
using Message = std::pair<std::string, std::string>;

class RedisSubscriberTest : public RedisFixture {
protected:
    std::shared_ptr<RedisSubscriber> Listen(const std::vector<std::string>& channels) {
        auto subscriber = RedisSubscriber::Create(_io, *Server::RedisUrl::Parse(_redis.Url()), *_log);
        subscriber->OnMessage([this](std::string_view channel, std::string_view payload) {
            std::lock_guard lock(_mutex);
            _messages.emplace_back(channel, payload);
        });
        subscriber->OnStateChange([this](State state) {
            std::lock_guard lock(_mutex);
            _states.push_back(state);
        });
        for (const std::string& channel : channels) {
            subscriber->Subscribe(channel);
        }
        subscriber->Start();
        return subscriber;
    }

    std::vector<Message> Messages() {
        std::lock_guard lock(_mutex);
        return _messages;
    }
    std::vector<State> States() {
        std::lock_guard lock(_mutex);
        return _states;
    }
    // Publishes until somebody listens on the channel (a subscription is made in the
    // background), so exactly one copy is delivered.
    void PublishOnce(Server::RedisClient& client, const std::string& channel, const std::string& payload) {
        EXPECT_TRUE(WaitUntil([&] {
            return Call(client, {"PUBLISH", channel, payload}).Integer == 1;
        })) << channel;
    }
    bool Received(const Message& message) {
        return WaitUntil([&] {
            const std::vector<Message> seen = Messages();
            return std::find(seen.begin(), seen.end(), message) != seen.end();
        });
    }

    RedisProcess _redis;
    std::mutex _mutex;
    std::vector<Message> _messages;
    std::vector<State> _states;
};

TEST_F(RedisSubscriberTest, DeliversTheMessagesOfItsChannelsOnly) {
    auto client = Connect(_redis.Url());
    auto subscriber = Listen({"zarvek:node:a", "zarvek:node:b"});
    ASSERT_TRUE(WaitUntil([&] { return subscriber->CurrentState() == State::Ready; }));

    const std::string binary("{\"t\":1}\0\r\nPING\r\n", 16);
    EXPECT_EQ(Call(*client, {"PUBLISH", "zarvek:node:a", binary}).Integer, 1);
    EXPECT_EQ(Call(*client, {"PUBLISH", "zarvek:node:other", "not for us"}).Integer, 0);
    EXPECT_EQ(Call(*client, {"PUBLISH", "zarvek:node:b", "second"}).Integer, 1);
    ASSERT_TRUE(Received({"zarvek:node:b", "second"}));
    EXPECT_EQ(Messages(), (std::vector<Message>{{"zarvek:node:a", binary}, {"zarvek:node:b", "second"}}));

    subscriber->Subscribe("zarvek:node:c");
    PublishOnce(*client, "zarvek:node:c", "later");
    EXPECT_TRUE(Received({"zarvek:node:c", "later"}));

    subscriber->Unsubscribe("zarvek:node:a");
    ASSERT_TRUE(WaitUntil([&] { return Call(*client, {"PUBLISH", "zarvek:node:a", "gone"}).Integer == 0; }));
    PublishOnce(*client, "zarvek:node:b", "still here");
    ASSERT_TRUE(Received({"zarvek:node:b", "still here"}));
    for (const Message& message : Messages()) {
        EXPECT_NE(message.second, "gone");
    }
    EXPECT_EQ(States(), std::vector<State>{State::Ready});
}

TEST_F(RedisSubscriberTest, SubscribesAgainAfterRedisRestarts) {
    auto subscriber = Listen({"zarvek:node:a"});
    ASSERT_TRUE(WaitUntil([&] { return subscriber->CurrentState() == State::Ready; }));

    _redis.Stop();
    ASSERT_TRUE(WaitUntil([&] { return subscriber->CurrentState() == State::Down; }));
    // Asked for while Redis is away: made on the next connection.
    subscriber->Subscribe("zarvek:node:b");
    _redis.Start();
    ASSERT_TRUE(
        WaitUntil([&] { return subscriber->CurrentState() == State::Ready; }, std::chrono::seconds(5)));

    // Ready means subscribed: a message published right away arrives.
    EXPECT_EQ(_redis.Cli({"PUBLISH", "zarvek:node:a", "after restart"}), "1\n");
    EXPECT_EQ(_redis.Cli({"PUBLISH", "zarvek:node:b", "new channel"}), "1\n");
    EXPECT_TRUE(Received({"zarvek:node:a", "after restart"}));
    EXPECT_TRUE(Received({"zarvek:node:b", "new channel"}));
    EXPECT_EQ(States(), (std::vector<State>{State::Ready, State::Down, State::Ready}));
}

TEST_F(RedisSubscriberTest, StopEndsDeliveryForGood) {
    auto client = Connect(_redis.Url());
    auto subscriber = Listen({"zarvek:node:a"});
    ASSERT_TRUE(WaitUntil([&] { return subscriber->CurrentState() == State::Ready; }));
    subscriber->Stop();
    ASSERT_TRUE(WaitUntil([&] { return Call(*client, {"PUBLISH", "zarvek:node:a", "x"}).Integer == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Call(*client, {"PUBSUB", "NUMSUB", "zarvek:node:a"}).Elements.at(1).Integer, 0);
    EXPECT_EQ(subscriber->CurrentState(), State::Down);
    EXPECT_TRUE(Messages().empty());
}

} // namespace
} // namespace Zarvek::Testing
