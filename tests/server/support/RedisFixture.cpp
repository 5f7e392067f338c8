/*
 * Runs an io_context on a background thread and lets the test's thread use Redis clients on it
 * through blocking calls. The log is opened before the thread starts and closed after it is
 * joined, so handlers on that thread do not meet a closed file. Waits for a client, a reply or a
 * condition end after Patience by default, while OnIoThread waits without a limit.
 */
#include "tests/server/support/RedisFixture.h"

#include <fstream>
#include <future>
#include <random>
#include <sstream>

#include <boost/asio/post.hpp>

namespace Zarvek::Testing {

// The work guard keeps run() from returning while nothing is queued yet.
RedisFixture::RedisFixture() : _work(_io.get_executor()) {
    std::random_device device;
    _logPath =
        std::filesystem::temp_directory_path() / ("zarvek-redis-test-" + std::to_string(device()) + ".log");
    _logFile = std::fopen(_logPath.c_str(), "w");
    _log = std::make_unique<Server::ServerLog>(_logFile);
    _thread = std::thread([this] { _io.run(); });
}

RedisFixture::~RedisFixture() {
    _work.reset();
    // Makes run() return even with operations still pending, so a connected client does not hold
    // up the join.
    _io.stop();
    _thread.join();
    std::fclose(_logFile);
    std::error_code ignored;
    std::filesystem::remove(_logPath, ignored);
}

std::shared_ptr<Server::RedisClient> RedisFixture::Connect(const std::string& url, bool waitReady) {
    const std::optional<Server::RedisUrl> parsed = Server::RedisUrl::Parse(url);
    EXPECT_TRUE(parsed.has_value()) << url;
    auto client = Server::RedisClient::Create(_io, parsed.value_or(Server::RedisUrl{}), *_log);
    client->Start();
    if (waitReady) {
        EXPECT_TRUE(WaitUntil([&] { return client->CurrentState() == Server::RedisClient::State::Ready; }))
            << LogText();
    }
    return client;
}

Server::RedisReply RedisFixture::Call(Server::RedisClient& client, std::vector<std::string> args) {
    // Shared with the callback, so a reply that comes after the timeout still finds a live
    // promise.
    auto promise = std::make_shared<std::promise<Server::RedisReply>>();
    std::future<Server::RedisReply> future = promise->get_future();
    client.Command(std::move(args),
                   [promise](const Server::RedisReply& reply) { promise->set_value(reply); });
    if (future.wait_for(Patience) != std::future_status::ready) {
        return Server::RedisReply::Failure("no reply");
    }
    return future.get();
}

bool RedisFixture::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void RedisFixture::OnIoThread(const std::function<void()>& work) {
    std::promise<void> done;
    // Must not be called from the io thread itself: that thread would wait for a handler only it
    // can run.
    boost::asio::post(_io, [&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

std::string RedisFixture::LogText() const {
    std::ifstream in(_logPath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace Zarvek::Testing
