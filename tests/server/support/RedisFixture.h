#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "server/ServerLog.h"
#include "server/redis/RedisClient.h"
#include "server/redis/RedisReply.h"
#include "tests/server/support/RedisProcess.h"

namespace Zarvek::Testing {

// What the Redis adapter's tests share: an io_context run on its own thread, as a server's
// network thread runs it, a server log written to a file the test can read back, and waits
// with a deadline so a fault fails the test instead of hanging it.
class RedisFixture : public testing::Test {
protected:
    using Clock = std::chrono::steady_clock;
    static constexpr auto Patience = std::chrono::seconds(10);

    RedisFixture();
    ~RedisFixture() override;

    // A started client; waits until it is Ready unless told not to.
    std::shared_ptr<Server::RedisClient> Connect(const std::string& url, bool waitReady = true);
    // One command and its reply; a Failure("no reply") when none comes.
    Server::RedisReply Call(Server::RedisClient& client, std::vector<std::string> args);
    // Polls condition until it holds or timeout passes.
    static bool WaitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = Patience);
    // Runs work on the io thread and waits for it.
    void OnIoThread(const std::function<void()>& work);
    std::string LogText() const;

    boost::asio::io_context _io;
    std::filesystem::path _logPath;
    std::FILE* _logFile = nullptr;
    std::unique_ptr<Server::ServerLog> _log;

private:
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> _work;
    std::thread _thread;
};

} // namespace Zarvek::Testing
