#include "tests/server/support/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace Zarvek::Testing {

namespace {

constexpr auto StartTimeout = std::chrono::seconds(10);

// The port at the end of the line that starts with prefix in seen, or 0 when no such whole line
// is there yet.
std::uint16_t PortOnLine(const std::string& seen, const std::string& prefix) {
    const std::size_t line = seen.find(prefix);
    const std::size_t end = line == std::string::npos ? line : seen.find('\n', line);
    if (end == std::string::npos) {
        return 0;
    }
    const std::string address = seen.substr(line, end - line);
    const std::size_t colon = address.rfind(':');
    return static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1)));
}

// Reads the child's stdout until the "listening on ADDRESS:PORT" line; 0 when it does not come.
// A "metrics on ADDRESS:PORT" line before it sets metricsPort.
std::uint16_t ReadPort(int fd, std::uint16_t& metricsPort) {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            return 0;
        }
        seen.append(chunk, static_cast<std::size_t>(n));
        if (const std::uint16_t port = PortOnLine(seen, "listening on ")) {
            metricsPort = PortOnLine(seen, "metrics on ");
            return port;
        }
    }
    return 0;
}

// What a sanitizer writes to stderr when it finds a fault in the server; a sanitizer build of
// the server goes on after most reports (or exits at once), so its log is the place to look.
constexpr std::string_view SanitizerMarks[] = {"WARNING: ThreadSanitizer", "ERROR: AddressSanitizer",
                                               "ERROR: LeakSanitizer", "runtime error:"};

} // namespace

std::string ServerProcess::Binary() {
    return ZARVEK_SERVER_BINARY;
}

ServerProcess::ServerProcess(const std::vector<std::string>& arguments, const std::string& binary,
                             const std::vector<std::string>& launcher) {
    std::random_device device;
    _logFile =
        std::filesystem::temp_directory_path() / ("zarvek-server-" + std::to_string(device()) + ".log");

    std::vector<std::string> all = launcher;
    all.push_back(binary);
    all.insert(all.end(), arguments.begin(), arguments.end());
    for (const char* extra : {"--address", "127.0.0.1", "--port", "0"}) {
        all.emplace_back(extra);
    }
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, _logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The server starts with default signal handling, as a service manager starts it, not
    // with this process's (Asio ignores SIGPIPE here, and an ignored signal stays ignored).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawn(&_pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + binary);
    }
    _port = ReadPort(out[0], _metricsPort);
    ::close(out[0]);
    if (_port == 0) {
        const std::string log = Log();
        Kill();
        std::error_code ignored;
        std::filesystem::remove(_logFile, ignored);
        throw std::runtime_error("the server did not start: " + log);
    }
}

ServerProcess::~ServerProcess() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
                _pid = -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        Kill();
    }
    const std::string log = Log();
    for (const std::string_view mark : SanitizerMarks) {
        if (log.find(mark) != std::string::npos) {
            ADD_FAILURE() << "the server's sanitizer reported a fault:\n" << log;
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(_logFile, ignored);
}

void ServerProcess::Kill() {
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
}

bool ServerProcess::Terminate(std::chrono::milliseconds timeout) {
    if (_pid <= 0) {
        return false;
    }
    ::kill(_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
            _pid = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void ServerProcess::Pause() {
    if (_pid <= 0) {
        return;
    }
    ::kill(_pid, SIGSTOP);
    // The signal is taken by one thread, which then stops the others: until it has run, the
    // rest may still answer. Frozen means every thread shows as stopped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!AllThreadsStopped() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ServerProcess::AllThreadsStopped() const {
    const std::filesystem::path tasks = "/proc/" + std::to_string(_pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "stat");
        std::string line;
        std::getline(in, line);
        // The state follows the command name, which is in parentheses and may hold spaces.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'T') {
            return false;
        }
    }
    return !error;
}

void ServerProcess::Resume() {
    if (_pid > 0) {
        ::kill(_pid, SIGCONT);
    }
}

void ServerProcess::Reload() {
    if (_pid > 0) {
        ::kill(_pid, SIGHUP);
    }
}

bool ServerProcess::IsRunning() {
    if (_pid <= 0) {
        return false;
    }
    if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
        _pid = -1;
        return false;
    }
    return true;
}

std::string ServerProcess::Url() const {
    return "wss://localhost:" + std::to_string(_port) + "/zarvek-competitive/ws";
}

std::string ServerProcess::Log() const {
    std::ifstream in(_logFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

long ServerProcess::ResidentKiB() const {
    std::ifstream status("/proc/" + std::to_string(_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

} // namespace Zarvek::Testing
