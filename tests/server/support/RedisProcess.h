#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Zarvek::Testing {

// A real redis-server for one test, on a free loopback port in a temporary folder, keeping
// nothing on disk. The constructor returns once it answers PING; Stop and Start again on the
// same port let a test take Redis away and bring it back, Pause freezes it. Cli runs
// redis-cli against it for checks from the outside. Used by the Redis adapter's tests, the
// cluster tests and the benchmarks.
class RedisProcess {
public:
    // extraArguments go to redis-server as they are ("--requirepass", "secret"); a password
    // set so is also used by Cli. Throws std::runtime_error when it does not come up.
    explicit RedisProcess(std::vector<std::string> extraArguments = {});
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    std::uint16_t Port() const { return _port; }
    std::string Url() const; // redis://127.0.0.1:PORT
    // Asks it to shut down (SIGTERM) and waits; Kill is the crash.
    void Stop();
    void Kill();
    // On the same port; waits for PING again.
    void Start();
    // SIGSTOP / SIGCONT: it keeps its connections but answers nothing.
    void Pause();
    void Resume();
    bool IsRunning() const { return _pid > 0; }
    // redis-cli's printed output for one command, such as {"KEYS", "zarvek:*"}.
    std::string Cli(const std::vector<std::string>& args) const;
    // What the server has logged.
    std::string Log() const;

private:
    // logged: how much of the log was there before this start.
    void WaitForPing(std::size_t logged);
    void Reap(int signal);

    std::vector<std::string> _extra;
    std::string _password;
    std::filesystem::path _folder;
    std::uint16_t _port = 0;
    pid_t _pid = -1;
};

} // namespace Zarvek::Testing
