/*
 * Runs the cluster script with real processes (Redis, two server nodes and haproxy) and checks it
 * from outside, through its output, its ports, the nodes' metrics and players connecting over TLS.
 * All tests but the last start a cluster of their own, connect through the balancer and use
 * per-node metrics to find out which node took a room or a connection. They rely on the balancer
 * taking turns, so the order in which clients connect matters. The last test runs the script with
 * arguments it must refuse and checks that nothing was started.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "client/services/NetClient.h"
#include "tests/server/support/ClusterScript.h"
#include "tests/server/support/MetricsScrape.h"
#include "tests/server/support/OnlinePlayer.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TlsServerTest.h"

namespace Zarvek::Testing {
namespace {

using Client::Services::NetClient;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Something else listening on a loopback port, until destruction.
class PortHolder {
public:
    // SO_REUSEADDR lets the bind succeed even if old connections on this port are still in
    // TIME_WAIT. Nothing ever calls accept; listening is enough to make the port taken.
    explicit PortHolder(std::uint16_t port) : _fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const int yes = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        EXPECT_EQ(::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << port;
        EXPECT_EQ(::listen(_fd, 4), 0);
    }
    ~PortHolder() { ::close(_fd); }
    // A copy would close the same descriptor twice, and the second close could hit an unrelated
    // file opened in between.
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

private:
    int _fd;
};

// True when something listens on the loopback port. The kernel completes the connection from the
// listen queue, so this does not show that the program behind it is answering.
bool Accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Signal 0 delivers nothing and only checks that the process exists. An error other than ESRCH,
// such as EPERM, still means there is one. An exited child counts as alive until its parent has
// reaped it.
bool Alive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

class ClusterScriptTest : public TlsServerTest {
protected:
    // The tests count on exactly two nodes: they index them as 0 and 1 and find the other one as 1
    // - home.
    static ClusterScript::Options Cluster() {
        return {Certificates->ServerCertFile(), Certificates->ServerKeyFile(), 2, {}, {}};
    }

    // Lets a test ask for one room somewhere without knowing the node: {1, 0} and {0, 1} both give
    // 1.
    static double Sum(const std::vector<double>& values) {
        double sum = 0;
        for (const double v : values) {
            sum += v;
        }
        return sum;
    }

    static std::string Url(const ClusterScript& cluster) {
        return "wss://localhost:" + std::to_string(cluster.BalancerPort()) + "/zarvek-competitive/ws";
    }
};

TEST_F(ClusterScriptTest, SaysWhatRunsWhereAndTheBalancerTakesTurnsWithoutTroublingTheNodes) {
    ClusterScript cluster(Cluster());
    const std::string output = cluster.Output();
    for (const char* name : {"redis", "node-1", "node-2", "haproxy"}) {
        // Fatal because at() on the next line would throw for a missing name.
        ASSERT_EQ(cluster.Processes().count(name), 1U) << name << " in:\n" << output;
        EXPECT_TRUE(Alive(cluster.Processes().at(name))) << name;
    }
    EXPECT_THAT(output, HasSubstr("redis://127.0.0.1:" + std::to_string(cluster.RedisPort())));
    for (const std::uint16_t port : cluster.NodePorts()) {
        EXPECT_THAT(output, HasSubstr("wss://localhost:" + std::to_string(port) + "/zarvek-competitive/ws"));
    }
    EXPECT_THAT(output,
                HasSubstr("127.0.0.1:" + std::to_string(cluster.BalancerPort()) + ", TCP round robin"));

    // Two rooms made one after the other through the balancer: one on each node.
    const std::string waiting = R"(zarvek_rooms{state="waiting"})";
    RawWsClient first(Certificates->CaFile());
    RawWsClient second(Certificates->CaFile());
    ASSERT_TRUE(first.Connect(cluster.BalancerPort())) << first.LastError();
    ASSERT_TRUE(first.Send(R"({"t":"create"})"));
    EXPECT_EQ(Next(first, "created").value("t", ""), "created");
    // Taken between the two creates, as this is the only moment that tells which node has the
    // first client; afterwards both nodes show one room.
    const std::vector<double> afterFirst = cluster.PerNode(waiting);
    EXPECT_EQ(Sum(afterFirst), 1) << "the first room is on one node";
    ASSERT_TRUE(second.Connect(cluster.BalancerPort())) << second.LastError();
    ASSERT_TRUE(second.Send(R"({"t":"create"})"));
    EXPECT_EQ(Next(second, "created").value("t", ""), "created");
    EXPECT_EQ(cluster.PerNode(waiting), (std::vector<double>{1, 1})) << "the second room is on the other";

    // haproxy has checked each node a few times by now (once a second, as a player connects):
    // not one handshake failed because of it, and nothing about it was logged.
    std::this_thread::sleep_for(2500ms);
    // Must run before the direct connection below, which raises the proxy_header count on purpose.
    for (const char* stage : {"proxy_header", "tls", "upgrade", "websocket", "wrong_path"}) {
        EXPECT_EQ(
            Sum(cluster.PerNode(std::string("zarvek_handshake_failures_total{stage=\"") + stage + "\"}")), 0)
            << stage;
    }
    EXPECT_THAT(cluster.Output(), ::testing::Not(HasSubstr("handshake"))) << cluster.Output();

    // The nodes take only what comes with the balancer's PROXY header from 127.0.0.1: a player
    // going round it, straight to a node, gets nowhere.
    RawWsClient direct(Certificates->CaFile());
    EXPECT_FALSE(direct.Connect(cluster.NodePorts()[0]));
    // Only the node that was contacted counts the failure: the first goes from 0 to 1, the second
    // stays at 0.
    EXPECT_EQ(cluster.PerNode(R"(zarvek_handshake_failures_total{stage="proxy_header"})"),
              (std::vector<double>{1, 0}));

    // haproxy's runtime API, listed with the rest, cuts one node's players and no one else's.
    EXPECT_THAT(output, HasSubstr("haproxy runtime API on "));
    // The client called first may be on either node: {1, 0} gives index 0 and {0, 1} gives index
    // 1.
    const std::size_t firstNode = afterFirst[0] == 1 ? 0 : 1;
    EXPECT_TRUE(cluster.DropConnections(firstNode));
    EXPECT_TRUE(first.WaitClosed());
    // The second client sits on the other node, so an answer to its ping shows that its connection
    // outlived the cut.
    ASSERT_TRUE(second.Send(R"({"t":"ping"})"));
    EXPECT_EQ(Next(second, "pong").value("t", ""), "pong");
    // Indexes start at 0, so 5 would be node-6.
    EXPECT_FALSE(cluster.DropConnections(5)) << "no node-6";
}

TEST_F(ClusterScriptTest, ANodeThatStopsAnsweringGetsNoNewPlayersUntilItAnswersAgain) {
    ClusterScript cluster(Cluster());
    const pid_t frozen = cluster.Processes().at("node-1");
    // Polls the whole output so far, for up to 20 seconds. The search after the loop decides the
    // result, so a line that arrives just at the deadline still counts.
    const auto waitFor = [&](const std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (cluster.Output().find(line) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
        }
        return cluster.Output().find(line) != std::string::npos;
    };
    ::kill(frozen, SIGSTOP);
    // Wakes the node even when a fatal assertion leaves the test early. Declared after the
    // cluster, it is destroyed before it, so the node can react to SIGTERM when the cluster is
    // taken down. The second SIGCONT on the normal path does no harm to a running process.
    struct Thaw {
        pid_t Pid;
        ~Thaw() { ::kill(Pid, SIGCONT); }
    } thaw{frozen};
    ASSERT_TRUE(waitFor("Server nodes/node-1 is DOWN")) << cluster.Output();
    std::vector<std::unique_ptr<RawWsClient>> clients;
    // Two clients are needed: with node-1 still in turn, one of them would be sent there.
    for (int i = 0; i < 2; ++i) {
        clients.push_back(std::make_unique<RawWsClient>(Certificates->CaFile()));
        ASSERT_TRUE(clients.back()->Connect(cluster.BalancerPort())) << clients.back()->LastError();
        ASSERT_TRUE(clients.back()->Send(R"({"t":"create"})"));
        EXPECT_EQ(Next(*clients.back(), "created").value("t", ""), "created");
    }
    // Asks node-2 alone, at index 1, because the stopped node cannot answer a scrape.
    const std::optional<MetricsScrape::Answer> live = MetricsScrape::Get(cluster.MetricsPorts()[1]);
    ASSERT_TRUE(live);
    EXPECT_EQ(MetricsScrape::Samples(live->Body)[R"(zarvek_rooms{state="waiting"})"], 2) << "both on node-2";
    ::kill(frozen, SIGCONT);
    EXPECT_TRUE(waitFor("Server nodes/node-1 is UP")) << cluster.Output();
}

TEST_F(ClusterScriptTest, AGameCreatedOnOneNodeIsPlayedWithAGuestOnTheOther) {
    ClusterScript cluster(Cluster());
    OnlinePlayer alice{Platform::TlsTrust{Certificates->CaFile()}};
    OnlinePlayer bob{Platform::TlsTrust{Certificates->CaFile()}};

    ASSERT_TRUE(alice.Connect(Url(cluster)));
    alice.Net().SendCreate();
    const auto created = NetClient::Created::Read(alice.Next("created"));
    ASSERT_TRUE(created && created->code);
    const std::vector<double> rooms = cluster.PerNode(R"(zarvek_rooms{state="waiting"})");
    ASSERT_EQ(Sum(rooms), 1);
    // Rooms of {0, 1} make home 1, and 1 - home is then node 0, where Bob is expected.
    const std::size_t home = rooms[0] == 1 ? 0 : 1;

    ASSERT_TRUE(bob.Connect(Url(cluster)));
    const std::vector<double> connections = cluster.PerNode("zarvek_connections");
    // Precondition for the rest: if Bob had landed on the room's own node, nothing would be
    // relayed and the test would prove nothing.
    ASSERT_GE(connections[1 - home], 1) << "Bob's connection is on the node without the room";
    bob.Net().SendJoin(*created->code);
    const auto aliceStart = NetClient::Start::Read(alice.Next("start"));
    const auto bobStart = NetClient::Start::Read(bob.Next("start"));
    ASSERT_TRUE(aliceStart && bobStart);
    EXPECT_EQ(aliceStart->you, "X");
    EXPECT_EQ(bobStart->you, "O");
    // The same link is counted at both ends: as out on the guest's node and as in on the node that
    // has the room.
    std::vector<double> relayed = cluster.PerNode(R"(zarvek_relayed_connections{direction="out"})");
    EXPECT_EQ(relayed[1 - home], 1) << "Bob's node relays him";
    relayed = cluster.PerNode(R"(zarvek_relayed_connections{direction="in"})");
    EXPECT_EQ(relayed[home], 1) << "the room's node plays him";

    // Moves both ways; each reaches both players as the same state.
    const int moves[][3] = {{0, 0, 0}, {1, 7, 7}, {0, 3, 4}, {1, 2, 2}, {0, 5, 1}};
    // Each move is {player, row, column}, with 0 for Alice and 1 for Bob, and the turns must
    // alternate starting with Alice, who plays X. Both states are read after every move, so
    // neither player's queue runs ahead of the other's.
    for (const auto& m : moves) {
        (m[0] == 0 ? alice : bob).Net().SendMove(m[1], m[2]);
        const std::string a = alice.Next("state");
        const std::string b = bob.Next("state");
        ASSERT_EQ(a, b);
        const auto state = NetClient::StateMsg::Read(a);
        ASSERT_TRUE(state && state->state && state->state->board);
        // The board is one list, row by row, eight cells to a row: Bob's move to 7, 7 is cell 7 *
        // 8 + 7 = 63 and must hold 2, Alice's to 3, 4 is cell 28 and must hold 1.
        EXPECT_EQ((*state->state->board)[static_cast<std::size_t>(m[1] * 8 + m[2])], m[0] == 0 ? 1 : 2);
    }
    EXPECT_EQ(cluster.PerNode(R"(zarvek_rooms{state="running"})")[home], 1) << "the room stays at home";

    // The guest leaves through its own node; the host hears of it.
    bob.Net().Close();
    alice.Next("left");
}

TEST_F(ClusterScriptTest, ARedisPasswordFromTheEnvironmentGuardsRedisAndIsShownNowhere) {
    // Quotes, a backslash and a dollar sign: none may change what the Redis configuration says.
    const std::string password = R"(s3cr"et \ $HOME)";
    ClusterScript::Options options = Cluster();
    options.Environment = {"ZARVEK_REDIS_PASSWORD=" + password};
    // Ready means both nodes logged in to Redis with it.
    ClusterScript cluster(options);
    RawWsClient client(Certificates->CaFile());
    ASSERT_TRUE(client.Connect(cluster.BalancerPort())) << client.LastError();
    ASSERT_TRUE(client.Send(R"({"t":"create"})"));
    EXPECT_EQ(Next(client, "created").value("t", ""), "created") << "a code is reserved in Redis";

    // Pings without a password. The error stream is joined in because the pipe carries standard
    // output only.
    const std::string anonymous =
        "redis-cli -h 127.0.0.1 -p " + std::to_string(cluster.RedisPort()) + " ping 2>&1";
    std::string answer;
    // If the command cannot be run, the answer stays empty and the NOAUTH check below fails.
    if (FILE* pipe = ::popen(anonymous.c_str(), "r")) {
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
            answer += chunk;
        }
        ::pclose(pipe);
    }
    EXPECT_THAT(answer, HasSubstr("NOAUTH")) << "Redis wants the password";
    EXPECT_THAT(cluster.Output(), ::testing::Not(HasSubstr(password)));
    // Command lines can be read by other users of the machine, so the password must not be passed
    // as an argument. The search uses only the part before the first quote, which also finds a
    // copy that was escaped or quoted differently.
    for (const auto& [name, pid] : cluster.Processes()) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
        const std::string commandLine((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An exited process has an empty command line, which would let the next check pass without
        // having looked at anything.
        EXPECT_FALSE(commandLine.empty()) << name;
        EXPECT_THAT(commandLine, ::testing::Not(HasSubstr("s3cr"))) << name;
    }
}

// Ctrl+C in the terminal (every process of the group gets SIGINT) and a service manager's stop
// (SIGTERM to the script alone) both end everything the script started.
TEST_F(ClusterScriptTest, StoppingLeavesNoProcessNoPortAndNoFolder) {
    struct Case {
        const char* Name;
        bool CtrlC;
    };
    for (const Case& c : {Case{"Ctrl+C", true}, Case{"SIGTERM to the script", false}}) {
        SCOPED_TRACE(c.Name);
        ClusterScript cluster(Cluster());
        std::smatch folder;
        // Kept in a variable because the match refers into this string and is used until the end
        // of the loop body.
        const std::string output = cluster.Output();
        ASSERT_TRUE(std::regex_search(output, folder, std::regex(R"(folder (\S+)\))")));
        ASSERT_TRUE(std::filesystem::exists(folder[1].str()));
        // Shows that the ports do accept while the cluster runs; otherwise the refusals checked
        // after the stop would mean little.
        for (const std::uint16_t port :
             {cluster.BalancerPort(), cluster.NodePorts()[0], cluster.MetricsPorts()[1]}) {
            EXPECT_TRUE(Accepts(port)) << port;
        }
        c.CtrlC ? cluster.Interrupt() : cluster.Terminate();
        // The script has to exit by itself with status 0, and the checks below depend on it having
        // finished its cleanup by then.
        EXPECT_EQ(cluster.Wait(20s), 0) << cluster.Output();
        EXPECT_FALSE(cluster.AnythingLeft());
        for (const auto& [name, pid] : cluster.Processes()) {
            EXPECT_FALSE(Alive(pid)) << name;
        }
        for (const std::uint16_t port : cluster.AllPorts()) {
            EXPECT_FALSE(Accepts(port)) << port;
        }
        EXPECT_FALSE(std::filesystem::exists(folder[1].str()));
        // In a sanitizer build the nodes' reports at exit come through the script's output.
        for (const char* report : {"Sanitizer", "runtime error"}) {
            EXPECT_THAT(cluster.Output(), ::testing::Not(HasSubstr(report)));
        }
    }
}

TEST_F(ClusterScriptTest, RefusesToStartOnATakenPortOrPortsThatDoNotFit) {
    // Used as: 0 balancer, 1 Redis, 2 and 3 nodes, 4 and 5 metrics.
    const std::vector<std::uint16_t> free = ClusterScript::FreePorts(6);
    const auto arguments = [&](std::string balancer, std::string nodes, std::string metrics) {
        return std::vector<std::string>{"--server",        ServerProcess::Binary(),
                                        "--cert",          Certificates->ServerCertFile(),
                                        "--key",           Certificates->ServerKeyFile(),
                                        "--port",          std::move(balancer),
                                        "--redis-port",    std::to_string(free[1]),
                                        "--node-ports",    std::move(nodes),
                                        "--metrics-ports", std::move(metrics)};
    };
    const std::string balancer = std::to_string(free[0]);
    const std::string nodes = std::to_string(free[2]) + "," + std::to_string(free[3]);
    const std::string metrics = std::to_string(free[4]) + "," + std::to_string(free[5]);
    // Stays taken for all cases. The second case also names this port yet expects the message
    // about metrics ports, so the arguments have to be checked before the ports are tried.
    PortHolder taken(free[0]);
    struct Case {
        const char* Name;
        std::vector<std::string> Arguments;
        std::string Message;
    };
    // The third case gives the balancer the first node's port. In the last, 84430 is above 65535
    // and must be refused as it stands; cut to 16 bits it would pass as port 18894.
    const Case cases[] = {
        {"the balancer's port is taken", arguments(balancer, nodes, metrics),
         "port " + balancer + " is already taken"},
        {"one metrics port for two nodes", arguments(balancer, nodes, std::to_string(free[4])),
         "--metrics-ports: one per node port"},
        {"a port twice", arguments(std::to_string(free[2]), nodes, metrics), "every port must differ"},
        {"not a port", arguments("84430", nodes, metrics), "not a port: 84430"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string output;
        EXPECT_EQ(ClusterScript::RunToEnd(c.Arguments, output), 1);
        EXPECT_THAT(output, HasSubstr(c.Message));
        EXPECT_THAT(output, ::testing::Not(HasSubstr("cluster ready")));
        // Redis would listen on this port, so a refused connection after the script has ended
        // shows that none was left running.
        EXPECT_FALSE(Accepts(free[1])) << "no Redis was started";
    }
}

} // namespace
} // namespace Zarvek::Testing
