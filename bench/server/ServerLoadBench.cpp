// Load generator for the game server: N rooms of two real TLS WebSocket clients each play
// random legal games against the real zarvek-server on loopback, and the same load runs
// against a bare Beast echo server, twice: echoing each move back to its sender, and, with
// the room's two connections paired up, sending each move to both of them. Each server gets
// two runs: paced at TargetMovesPerSecond spread over the rooms (the latency figures:
// move-to-state p50 and p99 at that rate), and unpaced, every room moving the moment its
// state arrives (the capacity: max_moves_per_s; with every room always waiting, latency there
// is just rooms / throughput). Also prints the server's resident memory per room and the game
// server's capacity as a share of each echo's, and, from the unpaced runs, processor time per
// move of each server and of the load generator. A game move is three messages (the move, its
// state to both players), as a paired echo's is, where a plain echo's is two: the paired echo
// is what any server must do for a room's move, the plain one a bound no game server reaches.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/server/EchoServer.h"
#include "bench/server/LoadRun.h"
#include "tests/platform/net/support/TestCertificates.h"
#include "tests/server/support/ServerProcess.h"

namespace {

using namespace std::chrono_literals;
using Zarvek::Bench::EchoServer;
using Zarvek::Bench::LoadRoom;
using Zarvek::Bench::LoadRun;

// Network threads of both servers, the same for each; ZARVEK_BENCH_SERVER_THREADS overrides it.
const std::size_t ServerThreads = [] {
    const char* set = std::getenv("ZARVEK_BENCH_SERVER_THREADS");
    const long threads = set != nullptr ? std::strtol(set, nullptr, 10) : 0;
    return threads > 0 && threads <= 64 ? static_cast<std::size_t>(threads) : std::size_t{8};
}();
constexpr double TargetMovesPerSecond = 20000;

// A load's figures and, while measuring, the processor time per move of the server under test
// and of the load generator's own threads: unlike the rates, barely moved by other work on the
// machine.
struct LoadFigures {
    LoadRun::Figures Load;
    double ServerCpuMicrosPerMove = 0;
    double LoadCpuMicrosPerMove = 0;
};

// The processor time (user and system) a thread has used so far.
double ThreadCpuSeconds(std::thread::native_handle_type thread) {
    clockid_t clock{};
    timespec used{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &used) != 0) {
        return 0;
    }
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

// The processor time a process has used so far, from /proc; 0 when it cannot be read.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The fields after the command name, which is in parentheses and may hold spaces.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The game server this process started: its only child once the certificates are made.
pid_t ServerChild() {
    std::ifstream in("/proc/self/task/" + std::to_string(getpid()) + "/children");
    pid_t pid = 0;
    in >> pid;
    return pid;
}

// Runs the load of rooms rooms against port; afterOpen runs once every room plays.
// serverCpu gives the server's processor time so far, in seconds.
LoadFigures RunLoad(std::uint16_t port, LoadRoom::Mode mode, int rooms, double movesPerSecond,
                    const std::string& caFile, std::function<void()> afterOpen,
                    const std::function<double()>& serverCpu) {
    const auto loadCpu = [](const std::vector<std::thread::native_handle_type>& threads) {
        double sum = 0;
        for (const std::thread::native_handle_type thread : threads) {
            sum += ThreadCpuSeconds(thread);
        }
        return sum;
    };
    double serverCpuUsed = 0;
    double loadCpuUsed = 0;
    LoadRun::Options options;
    options.Port = port;
    options.Mode = mode;
    options.Rooms = rooms;
    options.MovesPerSecond = movesPerSecond;
    options.CaFile = caFile;
    LoadRun::Hooks hooks;
    hooks.AfterOpen = std::move(afterOpen);
    hooks.MeasuringBegins = [&](const std::vector<std::thread::native_handle_type>& threads) {
        serverCpuUsed = -serverCpu();
        loadCpuUsed = -loadCpu(threads);
    };
    hooks.MeasuringEnded = [&](const std::vector<std::thread::native_handle_type>& threads) {
        serverCpuUsed += serverCpu();
        loadCpuUsed += loadCpu(threads);
    };
    LoadFigures figures;
    figures.Load = LoadRun::Run(options, hooks);
    if (figures.Load.Moves > 0) {
        figures.ServerCpuMicrosPerMove = 1e6 * serverCpuUsed / static_cast<double>(figures.Load.Moves);
        figures.LoadCpuMicrosPerMove = 1e6 * loadCpuUsed / static_cast<double>(figures.Load.Moves);
    }
    return figures;
}

void RoomsPlaying(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    Zarvek::Testing::TestCertificates certificates;
    for (auto _ : state) {
        double loadSeconds = 0;
        LoadFigures echoPaced;
        LoadFigures echoMax;
        LoadFigures pairedPaced;
        LoadFigures pairedMax;
        {
            EchoServer server(certificates.ServerCertFile(), certificates.ServerKeyFile(), ServerThreads);
            const auto echoCpu = [&] { return server.CpuSeconds(); };
            const auto load = [&](LoadRoom::Mode mode, double movesPerSecond) {
                return LoadRun::Timed(loadSeconds, [&] {
                    return RunLoad(
                        server.Port(), mode, rooms, movesPerSecond, certificates.CaFile(), [] {}, echoCpu);
                });
            };
            echoPaced = load(LoadRoom::Mode::Echo, TargetMovesPerSecond);
            echoMax = load(LoadRoom::Mode::Echo, 0);
            pairedPaced = load(LoadRoom::Mode::PairedEcho, TargetMovesPerSecond);
            pairedMax = load(LoadRoom::Mode::PairedEcho, 0);
        }
        long baselineKiB = 0;
        long loadedKiB = 0;
        LoadFigures paced;
        LoadFigures max;
        {
            // Limits raised for the load: every connection here is a well-behaved client moving
            // far faster than a person does.
            Zarvek::Testing::ServerProcess server(
                {"--cert", certificates.ServerCertFile(), "--key", certificates.ServerKeyFile(), "--threads",
                 std::to_string(ServerThreads), "--rate", "100000", "--burst", "100000", "--max-rooms",
                 "5000", "--max-connections", "10000", "--max-connections-per-address", "10000"});
            std::this_thread::sleep_for(100ms);
            baselineKiB = server.ResidentKiB();
            const pid_t serverPid = ServerChild();
            const auto serverCpu = [serverPid] { return serverPid > 0 ? ProcessCpuSeconds(serverPid) : 0.0; };
            paced = LoadRun::Timed(loadSeconds, [&] {
                return RunLoad(
                    server.Port(), LoadRoom::Mode::Game, rooms, TargetMovesPerSecond, certificates.CaFile(),
                    [&] { loadedKiB = server.ResidentKiB(); }, serverCpu);
            });
            max = LoadRun::Timed(loadSeconds, [&] {
                return RunLoad(
                    server.Port(), LoadRoom::Mode::Game, rooms, 0, certificates.CaFile(), [] {}, serverCpu);
            });
        }
        state.SetIterationTime(loadSeconds);
        if (!paced.Load.AllRoomsPlayed || !max.Load.AllRoomsPlayed || !echoPaced.Load.AllRoomsPlayed ||
            !echoMax.Load.AllRoomsPlayed || !pairedPaced.Load.AllRoomsPlayed ||
            !pairedMax.Load.AllRoomsPlayed) {
            state.SkipWithError("not every room could be opened");
        }
        state.counters["moves_per_s"] = paced.Load.MovesPerSecond;
        state.counters["p50_us"] = paced.Load.P50Micros;
        state.counters["p99_us"] = paced.Load.P99Micros;
        state.counters["max_moves_per_s"] = max.Load.MovesPerSecond;
        state.counters["KiB_per_room"] = static_cast<double>(loadedKiB - baselineKiB) / rooms;
        state.counters["echo_p50_us"] = echoPaced.Load.P50Micros;
        state.counters["echo_p99_us"] = echoPaced.Load.P99Micros;
        state.counters["echo_max_moves_per_s"] = echoMax.Load.MovesPerSecond;
        state.counters["max_vs_echo"] =
            echoMax.Load.MovesPerSecond > 0 ? max.Load.MovesPerSecond / echoMax.Load.MovesPerSecond : 0;
        state.counters["p99_vs_echo"] =
            echoPaced.Load.P99Micros > 0 ? paced.Load.P99Micros / echoPaced.Load.P99Micros : 0;
        state.counters["cpu_us_per_move"] = max.ServerCpuMicrosPerMove;
        state.counters["echo_cpu_us_per_move"] = echoMax.ServerCpuMicrosPerMove;
        state.counters["load_cpu_us_per_move"] = max.LoadCpuMicrosPerMove;
        state.counters["echo_load_cpu_us_per_move"] = echoMax.LoadCpuMicrosPerMove;
        state.counters["paired_echo_p50_us"] = pairedPaced.Load.P50Micros;
        state.counters["paired_echo_p99_us"] = pairedPaced.Load.P99Micros;
        state.counters["paired_echo_max_moves_per_s"] = pairedMax.Load.MovesPerSecond;
        state.counters["max_vs_paired_echo"] =
            pairedMax.Load.MovesPerSecond > 0 ? max.Load.MovesPerSecond / pairedMax.Load.MovesPerSecond : 0;
        state.counters["paired_echo_cpu_us_per_move"] = pairedMax.ServerCpuMicrosPerMove;
        state.counters["paired_echo_load_cpu_us_per_move"] = pairedMax.LoadCpuMicrosPerMove;
        state.counters["cpu_vs_echo"] = echoMax.ServerCpuMicrosPerMove > 0
                                            ? max.ServerCpuMicrosPerMove / echoMax.ServerCpuMicrosPerMove
                                            : 0;
    }
}

} // namespace

BENCHMARK(RoomsPlaying)
    ->ArgName("rooms")
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
