/*
 * Runs redis-server as a child process and controls it with signals until its folder is removed.
 * The constructor makes the folder, picks a port and calls Start, which spawns the binary and lets
 * WaitForPing hold the caller until both the log and a PING confirm it. The methods share _pid:
 * above zero it names a child not yet reaped, otherwise it is -1. Port and folder outlast Stop and
 * Start, so the URL stays the same. Cli spawns redis-cli through the same helper and collects its
 * output from a pipe.
 */
#include "tests/server/support/RedisProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace Zarvek::Testing {

namespace {

constexpr const char* ServerBinary = "/usr/bin/redis-server";
constexpr const char* CliBinary = "/usr/bin/redis-cli";
constexpr auto StartTimeout = std::chrono::seconds(10);

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port the kernel just handed out and took back; redis-server binds it right after.
std::uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    // The bind asks for port 0, which lets the kernel choose; getsockname then writes the chosen
    // port back into address.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("no free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

// True when something on port answers PING with a Redis reply (+PONG, or -NOAUTH with a
// password set).
bool AnswersPing(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address = Loopback(port);
    bool answered = false;
    // With MSG_NOSIGNAL a connection closed by the peer gives a failed send, not a SIGPIPE that
    // could end the test process.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, "PING\r\n", 6, MSG_NOSIGNAL) == 6) {
        // The first byte of the reply is enough to decide. The poll ends after 1000 ms, so a port
        // that accepts but stays silent counts as no answer.
        pollfd p{fd, POLLIN, 0};
        char first = 0;
        answered =
            ::poll(&p, 1, 1000) == 1 && ::recv(fd, &first, 1, 0) == 1 && (first == '+' || first == '-');
    }
    ::close(fd);
    return answered;
}

// A file that does not exist reads as empty text, which is what the first Start finds for
// redis.log.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts all[0] and returns its pid, which the caller must reap. argv and envp only point into the
// strings held here, so both vectors of strings must stay unchanged until posix_spawn returns. A
// negative out sends the child's stdout to /dev/null.
pid_t Spawn(std::vector<std::string> all, const std::vector<std::string>& environment, int out,
            const std::filesystem::path& errors) {
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        envStrings.emplace_back(*e);
    }
    envStrings.insert(envStrings.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so SIGPIPE is reset for the child whatever this
    // process does with it.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error(std::string("cannot start ") + argv[0]);
    }
    return pid;
}

} // namespace

RedisProcess::RedisProcess(std::vector<std::string> extraArguments) : _extra(std::move(extraArguments)) {
    // Writing the bound as i + 1 avoids an underflow on an empty list and skips a last argument
    // that has no value after it. {"--requirepass", "secret"} matches at i = 0 and stores
    // "secret".
    for (std::size_t i = 0; i + 1 < _extra.size(); ++i) {
        if (_extra[i] == "--requirepass") {
            _password = _extra[i + 1];
        }
    }
    std::string folder = (std::filesystem::temp_directory_path() / "zarvek-redis-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so folder holds the real name afterwards.
    if (::mkdtemp(folder.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for redis-server");
    }
    _folder = folder;
    // Another program may take the free port before redis-server binds it; then another one.
    for (int attempt = 1;; ++attempt) {
        _port = FreePort();
        try {
            Start();
            return;
        } catch (...) {
            // The first two failures go round again with a new port. The third removes the folder
            // here, because the destructor does not run for an object whose constructor throws.
            if (attempt == 3) {
                std::error_code ignored;
                std::filesystem::remove_all(_folder, ignored);
                throw;
            }
        }
    }
}

RedisProcess::~RedisProcess() {
    Resume();
    Reap(SIGKILL);
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

std::string RedisProcess::Url() const {
    return "redis://127.0.0.1:" + std::to_string(_port);
}

void RedisProcess::Start() {
    // A second spawn would overwrite _pid, and the first child could no longer be signalled or
    // reaped.
    if (_pid > 0) {
        return;
    }
    // Without daemonizing, the server stays in the process that was spawned, so _pid remains the
    // one to signal and wait for.
    std::vector<std::string> all{ServerBinary,
                                 "--port",
                                 std::to_string(_port),
                                 "--bind",
                                 "127.0.0.1",
                                 "--dir",
                                 _folder.string(),
                                 "--save",
                                 "",
                                 "--appendonly",
                                 "no",
                                 "--daemonize",
                                 "no",
                                 "--logfile",
                                 (_folder / "redis.log").string()};
    all.insert(all.end(), _extra.begin(), _extra.end());
    // Measured before the spawn, because the log of earlier runs is still in the file. With 900
    // bytes there already, the search for the ready line starts at offset 900 and cannot match the
    // previous run's.
    const std::size_t logged = ReadFile(_folder / "redis.log").size();
    _pid = Spawn(std::move(all), {}, -1, _folder / "stderr.log");
    WaitForPing(logged);
}

void RedisProcess::WaitForPing(std::size_t logged) {
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Its own log line first: a PING alone might be answered by another server that
        // holds the port this one failed to bind.
        if (ReadFile(_folder / "redis.log").find("Ready to accept connections", logged) !=
                std::string::npos &&
            AnswersPing(_port)) {
            return;
        }
        int status = 0;
        // The child has exited and is now reaped, so _pid is cleared before Reap could signal a
        // number the system may give to another process.
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Read before throwing, since the constructor may remove the folder while handling the
    // exception. After a timeout Reap ends the child; after an early exit it returns at once.
    const std::string log = Log();
    Reap(SIGKILL);
    throw std::runtime_error("redis-server did not start on port " + std::to_string(_port) + ": " + log);
}

// Sends signal, polls up to 10 seconds for the exit, then falls back to SIGKILL and a blocking
// wait. The child is collected here, so it does not stay behind as a zombie.
void RedisProcess::Reap(int signal) {
    if (_pid <= 0) {
        return;
    }
    ::kill(_pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
            _pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
    _pid = -1;
}

void RedisProcess::Stop() {
    // A stopped process does not act on SIGTERM until it continues, so a paused server would sit
    // out Reap's whole wait. Kill needs no such step, as SIGKILL also ends a stopped process.
    Resume();
    Reap(SIGTERM);
}

void RedisProcess::Kill() {
    Reap(SIGKILL);
}

void RedisProcess::Pause() {
    if (_pid > 0) {
        ::kill(_pid, SIGSTOP);
    }
}

void RedisProcess::Resume() {
    if (_pid > 0) {
        ::kill(_pid, SIGCONT);
    }
}

std::string RedisProcess::Cli(const std::vector<std::string>& args) const {
    std::vector<std::string> all{CliBinary, "-h", "127.0.0.1", "-p", std::to_string(_port)};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> environment;
    if (!_password.empty()) {
        // From the environment, so the password is not on the process list.
        environment.push_back("REDISCLI_AUTH=" + _password);
    }
    int out[2];
    if (::pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t pid = -1;
    try {
        pid = Spawn(std::move(all), environment, out[1], _folder / "cli.log");
    } catch (...) {
        ::close(out[0]);
        ::close(out[1]);
        throw;
    }
    ::close(out[1]);
    std::string output;
    char chunk[4096];
    ssize_t n = 0;
    // Ends when all write ends of the pipe are closed, which is why this process closes its own
    // copy first. Waiting for the child before reading could hang both sides once its output fills
    // the pipe.
    while ((n = ::read(out[0], chunk, sizeof chunk)) > 0) {
        output.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return output;
}

std::string RedisProcess::Log() const {
    // stderr.log adds what the server printed outside its own log file. The errors of redis-cli go
    // to cli.log and are not included.
    return ReadFile(_folder / "redis.log") + ReadFile(_folder / "stderr.log");
}

} // namespace Zarvek::Testing
