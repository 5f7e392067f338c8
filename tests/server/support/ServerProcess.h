#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Zarvek::Testing {

// The real zarvek-server run as a child process on an ephemeral loopback port for one test:
// started with the given arguments plus "--address 127.0.0.1 --port 0", it is ready once it
// has printed its "listening on" line, and it is always stopped (SIGTERM, then SIGKILL) on
// destruction. Its stderr goes to a file the test can read as the server's log; a sanitizer
// report found there when it is stopped fails the running test.
class ServerProcess {
public:
    // Throws std::runtime_error when the server does not come up within a few seconds.
    // binary: another build of the server (an installed package's, for one). launcher, when
    // given, is a program (full path first) that runs the server, such as prlimit with a limit.
    explicit ServerProcess(const std::vector<std::string>& arguments, const std::string& binary = Binary(),
                           const std::vector<std::string>& launcher = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t Port() const { return _port; }
    // The metrics endpoint's port when the server was started with --metrics-port; 0 otherwise.
    std::uint16_t MetricsPort() const { return _metricsPort; }
    std::string Url() const;
    bool IsRunning();
    // Everything the server has logged so far.
    std::string Log() const;
    // Kills it at once, like a crash or a pulled cable.
    void Kill();
    // Asks it to stop (SIGTERM) and waits up to timeout for it to exit; true when it did.
    bool Terminate(std::chrono::milliseconds timeout);
    // Freezes and thaws the process (SIGSTOP / SIGCONT): while frozen nothing it would send
    // arrives, so a test can tell what a client does on its own from what the server answers.
    // Pause returns once every thread has stopped.
    void Pause();
    void Resume();
    // Sends SIGHUP: the server reloads its certificate.
    void Reload();
    // The server's resident memory in KiB, from /proc.
    long ResidentKiB() const;

    // The built server, for tests that run it themselves.
    static std::string Binary();

private:
    bool AllThreadsStopped() const;

    pid_t _pid = -1;
    std::uint16_t _port = 0;
    std::uint16_t _metricsPort = 0;
    std::filesystem::path _logFile;
};

} // namespace Zarvek::Testing
