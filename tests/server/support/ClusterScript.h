#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Zarvek::Testing {

// tools/cluster/run-cluster.sh run as a child for a test or a benchmark: Redis, the built
// server's nodes and haproxy in front of them, on free loopback ports. The script runs in a
// process group of its own, so a test can send it what Ctrl+C in a terminal sends and then
// ask whether anything of it is left. Ready once the script has printed "cluster ready";
// always stopped (SIGTERM, then SIGKILL for the whole group) on destruction.
class ClusterScript {
public:
    struct Options {
        std::string CertFile;
        std::string KeyFile;
        std::size_t Nodes = 2;
        // Given to every node after the script's own ones.
        std::vector<std::string> NodeArguments;
        // NAME=value entries added to the script's environment (ZARVEK_REDIS_PASSWORD, for one).
        std::vector<std::string> Environment;
    };

    // Throws std::runtime_error, with the script's output, when the cluster is not ready
    // within StartTimeout.
    explicit ClusterScript(const Options& options);
    ~ClusterScript();
    ClusterScript(const ClusterScript&) = delete;
    ClusterScript& operator=(const ClusterScript&) = delete;

    static constexpr std::chrono::seconds StartTimeout{40};

    std::uint16_t BalancerPort() const { return _balancerPort; }
    std::uint16_t RedisPort() const { return _redisPort; }
    const std::vector<std::uint16_t>& NodePorts() const { return _nodePorts; }
    const std::vector<std::uint16_t>& MetricsPorts() const { return _metricsPorts; }
    // Every port the cluster listens on.
    std::vector<std::uint16_t> AllPorts() const;
    // The process ids the script printed, by name ("redis", "node-1", "haproxy", ...).
    const std::map<std::string, pid_t>& Processes() const { return _processes; }
    // Everything the script printed so far, both streams.
    std::string Output() const;

    // One sample of every node's metrics, in node order (0 for a node whose endpoint does not
    // answer or lacks the sample).
    std::vector<double> PerNode(const std::string& sample) const;
    // A command to haproxy's runtime API; its answer, or nothing when the socket would not take it.
    std::optional<std::string> BalancerCommand(const std::string& command) const;
    // Cuts every player's connection on node index (0 for node-1) at the balancer, as a lost
    // network would; false when haproxy did not take the command.
    bool DropConnections(std::size_t node) const;

    // What Ctrl+C in a terminal does: SIGINT to every process of the group.
    void Interrupt();
    // What a service manager does: SIGTERM to the script alone.
    void Terminate();
    // Waits for the script to exit; its exit status, or -1 when it is still running after timeout.
    int Wait(std::chrono::milliseconds timeout);
    // True while any process of the script's group is alive.
    bool AnythingLeft() const;

    // The script's path, and loopback ports nothing listens on right now.
    static std::string Script();
    static std::vector<std::uint16_t> FreePorts(std::size_t count);
    // Runs the script with the given arguments to its end and returns its exit status; its
    // output goes to output. For the cases where it must refuse to start.
    static int RunToEnd(const std::vector<std::string>& arguments, std::string& output,
                        std::chrono::seconds timeout = std::chrono::seconds(20));

private:
    void ReadUntilReady();

    pid_t _pid = -1;
    pid_t _group = -1;
    int _status = -1;
    std::uint16_t _balancerPort = 0;
    std::uint16_t _redisPort = 0;
    std::vector<std::uint16_t> _nodePorts;
    std::vector<std::uint16_t> _metricsPorts;
    std::map<std::string, pid_t> _processes;
    std::filesystem::path _balancerSocket;
    std::filesystem::path _outputFile;
};

} // namespace Zarvek::Testing
