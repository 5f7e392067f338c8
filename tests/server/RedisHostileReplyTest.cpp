#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/server/support/RedisFixture.h"

namespace Zarvek::Testing {
namespace {

using State = Server::RedisClient::State;

// Stands in for a broken or hostile Redis, which a real one cannot be made into: it answers
// the login PING properly and every later command with the bytes it was given.
class ScriptedRedis {
public:
    explicit ScriptedRedis(std::string answer) : _answer(std::move(answer)) {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 4) != 0 ||
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen");
        }
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    ~ScriptedRedis() {
        _stopping = true;
        _thread.join();
        ::close(_listener);
    }
    std::string Url() const { return "redis://127.0.0.1:" + std::to_string(_port); }

private:
    // Waits for input on fd, giving up when the test ends.
    bool Readable(int fd) const {
        while (!_stopping) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                return true;
            }
        }
        return false;
    }

    void Serve() {
        while (Readable(_listener)) {
            const int connection = ::accept(_listener, nullptr, nullptr);
            bool loggedIn = false;
            char chunk[4096];
            while (connection >= 0 && Readable(connection) &&
                   ::recv(connection, chunk, sizeof chunk, 0) > 0) {
                const std::string reply = loggedIn ? _answer : "+PONG\r\n";
                loggedIn = true;
                ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            if (connection >= 0) {
                ::close(connection);
            }
        }
    }

    std::string _answer;
    int _listener = -1;
    std::uint16_t _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
};

struct HostileCase {
    const char* Name;
    std::string Answer;
    const char* Failure;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.Name;
}

class RedisHostileReplyTest : public RedisFixture, public testing::WithParamInterface<HostileCase> {};

// Each answer fails its own command with a clear text, costs no allocation of the size it
// claims (the sanitizer build would stop at one), and the client connects again.
TEST_P(RedisHostileReplyTest, FailsTheCommandAndReconnects) {
    ScriptedRedis redis(GetParam().Answer);
    auto client = Connect(redis.Url());
    EXPECT_THAT(Call(*client, {"GET", "x"}).Text, testing::HasSubstr(GetParam().Failure));
    EXPECT_TRUE(
        WaitUntil([&] { return client->Reconnects() == 1 && client->CurrentState() == State::Ready; }));
}

std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "*1\r\n";
    }
    return text + ":1\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RedisHostileReplyTest,
    testing::Values(HostileCase{"ArrayClaimingTwoBillionElements", "*2147483647\r\n", "reply too large"},
                    HostileCase{"NestedArrayClaimingTwoBillion", "*2\r\n:1\r\n*2000000000\r\n",
                                "reply too large"},
                    // Each array alone fits; what one reply may cost is counted across all of them.
                    HostileCase{"NestedArraysAddingUp", "*400000\r\n*400000\r\n", "reply too large"},
                    HostileCase{"NotTheProtocol", "HTTP/1.1 400 Bad Request\r\n\r\n", "protocol error"},
                    HostileCase{"NestedTooDeep", Nested(12), "protocol error"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.Name; });

} // namespace
} // namespace Zarvek::Testing
