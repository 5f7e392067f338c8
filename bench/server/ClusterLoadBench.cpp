// Load on a cluster: N rooms of two real TLS WebSocket clients play random legal games through
// haproxy (tools/cluster/run-cluster.sh: Redis, the nodes, the balancer in TCP round robin, all
// on loopback), once with two nodes behind the balancer and once with one, measured the same
// way in the same run. Through the balancer a room's two players often land on different nodes,
// so a share of the rooms is relayed from the guest's node to the room's; the figures say how
// the rooms were spread and which share was relayed. Each setup gets a run paced at
// TargetMovesPerSecond spread over the rooms (moves_per_s, move-to-state p50 and p99) and an
// unpaced one (max_moves_per_s: every room moves as soon as its state arrives). The reported
// time is the loads' own: making certificates and starting the clusters are left out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/server/LoadRun.h"
#include "tests/platform/net/support/TestCertificates.h"
#include "tests/server/support/ClusterScript.h"
#include "tests/server/support/MetricsScrape.h"

namespace {

using namespace std::chrono_literals;
using Zarvek::Bench::LoadRun;
using Zarvek::Testing::ClusterScript;
using Zarvek::Testing::MetricsScrape;

// Every node gets the same threads, so two nodes have twice the server threads of one.
constexpr std::size_t NodeThreads = 4;
constexpr double TargetMovesPerSecond = 20000;

// How the rooms lay on the nodes once they all played, from the nodes' own metrics.
struct Spread {
    std::vector<double> RoomsPerNode;
    double Relayed = 0;
};

double Sample(const std::map<std::string, double>& samples, const std::string& name) {
    const auto found = samples.find(name);
    return found == samples.end() ? 0 : found->second;
}

Spread ReadSpread(const ClusterScript& cluster) {
    Spread spread;
    for (const std::uint16_t port : cluster.MetricsPorts()) {
        const std::optional<MetricsScrape::Answer> answer = MetricsScrape::Get(port);
        const std::map<std::string, double> samples =
            answer ? MetricsScrape::Samples(answer->Body) : std::map<std::string, double>{};
        spread.RoomsPerNode.push_back(Sample(samples, R"(zarvek_rooms{state="running"})"));
        spread.Relayed += Sample(samples, R"(zarvek_relayed_connections{direction="out"})");
    }
    return spread;
}

// rooms rooms played through the balancer on port; afterOpen runs once every room plays.
LoadRun::Figures RunLoad(std::uint16_t port, int rooms, double movesPerSecond, const std::string& caFile,
                         std::function<void()> afterOpen) {
    LoadRun::Options options;
    options.Port = port;
    options.Rooms = rooms;
    options.MovesPerSecond = movesPerSecond;
    options.CaFile = caFile;
    options.OpenTimeout = LoadRun::Smoke() ? 30s : 120s;
    LoadRun::Hooks hooks;
    hooks.AfterOpen = std::move(afterOpen);
    return LoadRun::Run(options, hooks);
}

struct SetupFigures {
    LoadRun::Figures Paced;
    LoadRun::Figures Max;
    Spread Rooms;
};

// One cluster of nodes nodes started (not timed), then its paced and unpaced loads (timed).
SetupFigures RunSetup(std::size_t nodes, int rooms, const Zarvek::Testing::TestCertificates& certificates,
                      double& loadSeconds) {
    // Limits raised for the load: every connection here is a well-behaved client moving far
    // faster than a person does, and all of them come from the balancer's address.
    ClusterScript::Options options;
    options.CertFile = certificates.ServerCertFile();
    options.KeyFile = certificates.ServerKeyFile();
    options.Nodes = nodes;
    options.NodeArguments = {"--threads",
                             std::to_string(NodeThreads),
                             "--rate",
                             "100000",
                             "--burst",
                             "100000",
                             "--max-rooms",
                             "5000",
                             "--max-connections",
                             "10000",
                             "--max-connections-per-address",
                             "10000"};
    ClusterScript cluster(options);
    SetupFigures figures;
    figures.Paced = LoadRun::Timed(loadSeconds, [&] {
        return RunLoad(cluster.BalancerPort(), rooms, TargetMovesPerSecond, certificates.CaFile(),
                       [&] { figures.Rooms = ReadSpread(cluster); });
    });
    figures.Max = LoadRun::Timed(
        loadSeconds, [&] { return RunLoad(cluster.BalancerPort(), rooms, 0, certificates.CaFile(), [] {}); });
    // What the nodes and haproxy said, for the rooms that could not open.
    for (const LoadRun::Figures* run : {&figures.Paced, &figures.Max}) {
        if (!run->AllRoomsPlayed) {
            std::fprintf(stderr,
                         "%zu node(s), %s run: %d rooms failed to connect, %d never started; output:\n%s\n",
                         nodes, run == &figures.Paced ? "paced" : "unpaced", run->RoomsFailed,
                         run->RoomsNeverReady, cluster.Output().c_str());
        }
    }
    return figures;
}

void ClusterRoomsPlaying(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    Zarvek::Testing::TestCertificates certificates;
    for (auto _ : state) {
        double loadSeconds = 0;
        const SetupFigures two = RunSetup(2, rooms, certificates, loadSeconds);
        const SetupFigures one = RunSetup(1, rooms, certificates, loadSeconds);
        state.SetIterationTime(loadSeconds);
        if (!two.Paced.AllRoomsPlayed || !two.Max.AllRoomsPlayed || !one.Paced.AllRoomsPlayed ||
            !one.Max.AllRoomsPlayed) {
            state.SkipWithError("not every room could be opened");
        }
        state.counters["moves_per_s"] = two.Paced.MovesPerSecond;
        state.counters["p50_us"] = two.Paced.P50Micros;
        state.counters["p99_us"] = two.Paced.P99Micros;
        state.counters["max_moves_per_s"] = two.Max.MovesPerSecond;
        state.counters["node1_rooms_share"] =
            two.Rooms.RoomsPerNode[0] / std::max(1.0, two.Rooms.RoomsPerNode[0] + two.Rooms.RoomsPerNode[1]);
        state.counters["relayed_share"] = two.Rooms.Relayed / rooms;
        state.counters["one_node_moves_per_s"] = one.Paced.MovesPerSecond;
        state.counters["one_node_p50_us"] = one.Paced.P50Micros;
        state.counters["one_node_p99_us"] = one.Paced.P99Micros;
        state.counters["one_node_max_moves_per_s"] = one.Max.MovesPerSecond;
        state.counters["max_vs_one_node"] =
            one.Max.MovesPerSecond > 0 ? two.Max.MovesPerSecond / one.Max.MovesPerSecond : 0;
    }
}

} // namespace

BENCHMARK(ClusterRoomsPlaying)
    ->ArgName("rooms")
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
