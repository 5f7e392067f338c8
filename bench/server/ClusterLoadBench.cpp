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
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include "bench/server/LoadRoom.h"
#include "tests/platform/net/support/TestCertificates.h"
#include "tests/server/support/ClusterScript.h"
#include "tests/server/support/MetricsScrape.h"

namespace {

using namespace std::chrono_literals;
using Zarvek::Bench::LoadRoom;
using Zarvek::Testing::ClusterScript;
using Zarvek::Testing::MetricsScrape;
namespace net = boost::asio;

// Every node gets the same threads, so two nodes have twice the server threads of one.
constexpr std::size_t NodeThreads = 4;
constexpr std::size_t LoadThreads = 6;
// Rooms that may be opening at once; more would only queue TLS handshakes.
constexpr int OpeningAtOnce = 64;
// A smoke run, which only checks that the benchmark still works, measures a moment.
const bool Smoke = std::getenv("ZARVEK_BENCH_SMOKE") != nullptr;
const std::chrono::milliseconds Warmup = Smoke ? 100ms : 1000ms;
const std::chrono::milliseconds Measured = Smoke ? 200ms : 4000ms;
constexpr double TargetMovesPerSecond = 20000;

struct LoadFigures {
    double MovesPerSecond = 0;
    double P50Micros = 0;
    double P99Micros = 0;
    bool AllRoomsPlayed = false;
    int RoomsFailed = 0;
    int RoomsNeverReady = 0;
};

// How the rooms lay on the nodes once they all played, from the nodes' own metrics.
struct Spread {
    std::vector<double> RoomsPerNode;
    double Relayed = 0;
};

double Percentile(const std::vector<std::uint32_t>& sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    return sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))];
}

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
template <class AfterOpen>
LoadFigures RunLoad(std::uint16_t port, int rooms, double movesPerSecond, const std::string& caFile,
                    AfterOpen afterOpen) {
    const std::chrono::nanoseconds interval(
        movesPerSecond > 0 ? static_cast<std::int64_t>(1e9 * rooms / movesPerSecond) : 0);
    net::ssl::context tls(net::ssl::context::tls_client);
    tls.set_verify_mode(net::ssl::verify_peer);
    tls.load_verify_file(caFile);
    net::io_context io(static_cast<int>(LoadThreads));
    auto work = net::make_work_guard(io);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < LoadThreads; ++i) {
        threads.emplace_back([&] { io.run(); });
    }

    LoadRoom::Control control;
    std::vector<std::shared_ptr<LoadRoom>> all;
    std::mutex mutex;
    std::condition_variable changed;
    int ready = 0;
    int failed = 0;
    int started = 0;
    // Called with the lock held: opens the next room, and the one after it once that one plays.
    const auto startNext = [&](auto& self) -> void {
        if (started >= rooms) {
            return;
        }
        all[static_cast<std::size_t>(started++)]->Start([&, self](bool ok) {
            std::lock_guard lock(mutex);
            (ok ? ready : failed) += 1;
            self(self);
            changed.notify_all();
        });
    };
    for (int i = 0; i < rooms; ++i) {
        all.push_back(std::make_shared<LoadRoom>(io, tls, port, LoadRoom::Mode::Game,
                                                 1000 + static_cast<std::uint64_t>(i), interval, control));
    }
    {
        std::unique_lock lock(mutex);
        for (int i = 0; i < std::min(rooms, OpeningAtOnce); ++i) {
            startNext(startNext);
        }
        changed.wait_for(lock, Smoke ? 30s : 120s, [&] { return ready + failed == rooms; });
    }
    LoadFigures figures;
    figures.AllRoomsPlayed = ready == rooms;
    figures.RoomsFailed = failed;
    figures.RoomsNeverReady = rooms - ready - failed;
    afterOpen();

    std::this_thread::sleep_for(Warmup);
    control.Measuring = true;
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(Measured);
    control.Measuring = false;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    control.Stopping = true;
    std::this_thread::sleep_for(200ms);
    for (auto& room : all) {
        room->Close();
    }
    work.reset();
    std::this_thread::sleep_for(200ms);
    io.stop();
    for (std::thread& t : threads) {
        t.join();
    }

    std::vector<std::uint32_t> latencies;
    for (const auto& room : all) {
        latencies.insert(latencies.end(), room->LatenciesMicros().begin(), room->LatenciesMicros().end());
    }
    std::sort(latencies.begin(), latencies.end());
    figures.MovesPerSecond = static_cast<double>(latencies.size()) / seconds;
    figures.P50Micros = Percentile(latencies, 0.50);
    figures.P99Micros = Percentile(latencies, 0.99);
    return figures;
}

template <class Load> LoadFigures Timed(double& seconds, Load&& load) {
    const auto started = std::chrono::steady_clock::now();
    LoadFigures figures = load();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return figures;
}

struct SetupFigures {
    LoadFigures Paced;
    LoadFigures Max;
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
    figures.Paced = Timed(loadSeconds, [&] {
        return RunLoad(cluster.BalancerPort(), rooms, TargetMovesPerSecond, certificates.CaFile(),
                       [&] { figures.Rooms = ReadSpread(cluster); });
    });
    figures.Max = Timed(
        loadSeconds, [&] { return RunLoad(cluster.BalancerPort(), rooms, 0, certificates.CaFile(), [] {}); });
    // What the nodes and haproxy said, for the rooms that could not open.
    for (const LoadFigures* run : {&figures.Paced, &figures.Max}) {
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
