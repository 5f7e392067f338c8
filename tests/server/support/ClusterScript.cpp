/*
 * Runs the cluster script as a child bash process and lets a test watch, signal and query it. The
 * constructor picks ports, spawns the script with its output going to a temporary file, and polls
 * that file until the cluster is ready; process ids and the balancer's socket path are parsed from
 * the same text. _pid is the shared state: positive while the script has not been collected, -1
 * afterwards, which turns later signals into no-ops. _group keeps the id beyond that point. A
 * shutdown check sends a signal, then calls Wait, then AnythingLeft.
 */
#include "tests/server/support/ClusterScript.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/server/support/MetricsScrape.h"
#include "tests/server/support/ServerProcess.h"

extern char** environ;

namespace Zarvek::Testing {

namespace {

using namespace std::chrono_literals;

// Empty text marks the first port, so 8001 and 8002 give "8001,8002" and no ports give an empty
// string.
std::string Join(const std::vector<std::uint16_t>& ports) {
    std::string text;
    for (const std::uint16_t port : ports) {
        text += (text.empty() ? "" : ",") + std::to_string(port);
    }
    return text;
}

// Only makes up a name; the file itself appears when Spawn opens it for the child.
std::filesystem::path NewOutputFile() {
    std::random_device device;
    return std::filesystem::temp_directory_path() / ("zarvek-cluster-" + std::to_string(device()) + ".log");
}

// Starts bash with the script and arguments in a process group of its own, both output streams
// into output, with the default reaction to the signals a terminal or a service manager sends
// (an ignored signal would stay ignored in the script and its children).
pid_t Spawn(const std::vector<std::string>& arguments, const std::filesystem::path& output,
            std::vector<std::string> environment = {}) {
    // Owns the characters argv points into, so it must be complete before the pointers are taken
    // and must outlive the spawn call.
    std::vector<std::string> all = {"/bin/bash", ClusterScript::Script()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // The given entries ahead of the inherited ones, so they win over a name in both.
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    for (char** e = environ; *e != nullptr; ++e) {
        envp.push_back(*e);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Anything in the script that reads its input gets end of file at once instead of waiting on
    // the test's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Truncation matters on a restart: the constructor reuses one file for every attempt, and a
    // message left from the last one would be taken for the new script's.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Has to follow the open, as the actions run in order. Both streams then share one file
    // offset, so neither overwrites the other's text.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&defaults, signal);
    }
    sigset_t none;
    // A blocked signal would stay blocked across exec, so the child starts with an empty mask
    // whatever the calling thread blocks.
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 means a new group whose id is the child's own pid; that is why negating the pid
    // reaches the whole group elsewhere.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly, so any nonzero result means failure.
    if (spawned != 0) {
        throw std::runtime_error("cannot start bash for " + ClusterScript::Script());
    }
    return pid;
}

// Gives the whole content as of now, or an empty string when the file cannot be opened.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits for child pid to exit; its exit status (128 + signal when a signal ended it), or -1
// when it still runs after timeout.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The check comes before the deadline test, so even a zero timeout looks once. A successful
    // waitpid also reaps the child, after which its pid may be reused and must not be signalled; a
    // child ended by SIGKILL (9) gives 137.
    do {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

// The last resort for a script that would not stop: every process of its group.
void KillGroup(pid_t pid) {
    // Without this guard a pid of 0 would make kill hit the test's own process group, and -1 would
    // aim it at process 1.
    if (pid <= 0) {
        return;
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

std::string ClusterScript::Script() {
    return ZARVEK_CLUSTER_SCRIPT;
}

std::vector<std::uint16_t> ClusterScript::FreePorts(std::size_t count) {
    // All bound at once so the kernel hands out different ones, then released for the script.
    std::vector<int> sockets;
    std::vector<std::uint16_t> ports;
    for (std::size_t i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port asks the kernel to choose one; getsockname then writes the choice back
        // into this same struct.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot find a free loopback port");
        }
        sockets.push_back(fd);
        ports.push_back(ntohs(address.sin_port));
    }
    for (const int fd : sockets) {
        ::close(fd);
    }
    return ports;
}

ClusterScript::ClusterScript(const Options& options) : _outputFile(NewOutputFile()) {
    // A port found free here may be taken by another test before the script binds it; then the
    // script (or the process that lost it) says so, and the cluster starts again on other ports.
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        // With 2 nodes this draws 6 ports: index 0 for the balancer, 1 for Redis, 2 and 3 for the
        // nodes, 4 and 5 for their metrics.
        const std::vector<std::uint16_t> ports = FreePorts(2 + 2 * options.Nodes);
        const auto nodes = static_cast<std::ptrdiff_t>(options.Nodes);
        _balancerPort = ports[0];
        _redisPort = ports[1];
        _nodePorts.assign(ports.begin() + 2, ports.begin() + 2 + nodes);
        _metricsPorts.assign(ports.begin() + 2 + nodes, ports.end());

        std::vector<std::string> arguments = {"--server",        ServerProcess::Binary(),
                                              "--cert",          options.CertFile,
                                              "--key",           options.KeyFile,
                                              "--port",          std::to_string(_balancerPort),
                                              "--redis-port",    std::to_string(_redisPort),
                                              "--node-ports",    Join(_nodePorts),
                                              "--metrics-ports", Join(_metricsPorts)};
        if (!options.NodeArguments.empty()) {
            arguments.emplace_back("--");
            arguments.insert(arguments.end(), options.NodeArguments.begin(), options.NodeArguments.end());
        }
        _pid = Spawn(arguments, _outputFile, options.Environment);
        // Kept apart from _pid, which drops to -1 once the script is reaped, while AnythingLeft
        // still needs the group id.
        _group = _pid;
        try {
            ReadUntilReady();
            return;
        } catch (const std::runtime_error&) {
            // When the script ended by itself, ReadUntilReady has already reaped it and set _pid
            // to -1; a script that merely ran out of time is still there to be killed.
            if (_pid > 0) {
                KillGroup(_pid);
                _pid = -1;
            }
            const std::string output = Output();
            const bool portLost = output.find("already taken") != std::string::npos ||
                                  output.find("in use") != std::string::npos;
            // Only a lost port is worth another try; any other failure, or the third one, goes to
            // the caller with its original message.
            if (attempt == Attempts || !portLost) {
                // A constructor that throws gets no destructor call, so the file has to be removed
                // here.
                std::error_code ignored;
                std::filesystem::remove(_outputFile, ignored);
                throw;
            }
        }
    }
}

// Rereads the whole output every 20 ms until the ready line shows up, then parses it once. Lines
// the script prints after that last read are not seen, so names, pids and the socket path must
// come before the ready line.
void ClusterScript::ReadUntilReady() {
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    while (Output().find("cluster ready\n") == std::string::npos) {
        int status = 0;
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            // The pid is free for reuse now, so nothing may signal it any more.
            _pid = -1;
            throw std::runtime_error("the cluster script ended before it was ready:\n" + Output());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the cluster was not ready in time:\n" + Output());
        }
        std::this_thread::sleep_for(20ms);
    }
    // Needs leading spaces and a space after the number: "  node-1  pid 4242 " yields node-1 and
    // 4242. The control line fails this pattern because "pid" does not follow its first word.
    static const std::regex line(R"(^ +(\S+) +pid (\d+) )");
    static const std::regex control(R"(^ +control +haproxy runtime API on (\S+) )");
    std::istringstream lines(Output());
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line)) {
            _processes[match[1].str()] = static_cast<pid_t>(std::stol(match[2].str()));
        } else if (std::regex_search(text, match, control)) {
            _balancerSocket = match[1].str();
        }
    }
}

ClusterScript::~ClusterScript() {
    if (_pid > 0) {
        Terminate();
        // A timed-out Wait leaves _pid in place, so KillGroup still has its target.
        if (Wait(15s) < 0) {
            KillGroup(_pid);
        }
    }
    std::error_code ignored;
    std::filesystem::remove(_outputFile, ignored);
}

std::vector<std::uint16_t> ClusterScript::AllPorts() const {
    std::vector<std::uint16_t> all = {_balancerPort, _redisPort};
    all.insert(all.end(), _nodePorts.begin(), _nodePorts.end());
    all.insert(all.end(), _metricsPorts.begin(), _metricsPorts.end());
    return all;
}

std::string ClusterScript::Output() const {
    return ReadFile(_outputFile);
}

void ClusterScript::Interrupt() {
    if (_pid > 0) {
        ::kill(-_pid, SIGINT);
    }
}

void ClusterScript::Terminate() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
    }
}

// May be called again: after a timeout it resumes waiting, and once the script has been collected
// it returns the remembered status at once.
int ClusterScript::Wait(std::chrono::milliseconds timeout) {
    if (_pid > 0) {
        _status = WaitFor(_pid, timeout);
        if (_status >= 0) {
            _pid = -1;
        }
        return _status;
    }
    return _status;
}

// Nodes are asked one after another, so the values are not a snapshot of a single moment.
std::vector<double> ClusterScript::PerNode(const std::string& sample) const {
    std::vector<double> values;
    for (const std::uint16_t port : _metricsPorts) {
        const std::optional<MetricsScrape::Answer> answer = MetricsScrape::Get(port);
        // No answer becomes an empty map, so a silent node and a missing sample take the same path
        // to 0.
        const std::map<std::string, double> samples =
            answer ? MetricsScrape::Samples(answer->Body) : std::map<std::string, double>{};
        const auto found = samples.find(sample);
        values.push_back(found == samples.end() ? 0 : found->second);
    }
    return values;
}

std::optional<std::string> ClusterScript::BalancerCommand(const std::string& command) const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = _balancerSocket.string();
    // The path is empty if the script printed no control line. The strict size limit leaves room
    // for the terminating zero that the zeroed struct supplies.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    // haproxy answers a command that came without "prompt" and then closes the socket.
    const timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const std::string line = command + "\n";
    // MSG_NOSIGNAL turns a peer that has already closed into a failed send rather than a SIGPIPE
    // that could end the test. A partial send counts as failure too.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        ::close(fd);
        return std::nullopt;
    }
    std::string answer;
    char chunk[4096];
    // Ends when haproxy closes the socket, on an error, or after 5 seconds without data; the limit
    // applies to each recv, not to the whole answer.
    for (ssize_t got; (got = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) {
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return answer;
}

// Nodes count from 0 here but from 1 in haproxy's names, so node 0 becomes nodes/node-1. Any other
// text in the answer counts as a refusal.
bool ClusterScript::DropConnections(std::size_t node) const {
    const std::optional<std::string> answer =
        BalancerCommand("shutdown sessions server nodes/node-" + std::to_string(node + 1));
    // A command haproxy took is answered with nothing but an empty line.
    return answer && answer->find_first_not_of("\n") == std::string::npos;
}

// Signal 0 delivers nothing and only tests for existence; any error but ESRCH still means
// something is there. Call Wait first, since an exited but uncollected script can still count as a
// member.
bool ClusterScript::AnythingLeft() const {
    // The group bears the script's id, which the system keeps reserved while any member lives.
    return ::kill(-_group, 0) == 0 || errno != ESRCH;
}

int ClusterScript::RunToEnd(const std::vector<std::string>& arguments, std::string& output,
                            std::chrono::seconds timeout) {
    const std::filesystem::path file = NewOutputFile();
    const pid_t pid = Spawn(arguments, file);
    int status = WaitFor(pid, timeout);
    // On a timeout the group is killed before the file is read, so output holds whatever was
    // printed until then and the caller gets -1.
    if (status < 0) {
        KillGroup(pid);
    }
    output = ReadFile(file);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return status;
}

} // namespace Zarvek::Testing
