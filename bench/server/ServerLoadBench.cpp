// Load generator for the game server: N rooms of two real TLS WebSocket clients each play
// random legal games against the real zarvek-server on loopback, and the same load runs
// against a bare Beast echo server. Each server gets two runs: paced at TargetMovesPerSecond
// spread over the rooms (the latency figures: move-to-state p50 and p99 at that rate), and
// unpaced, every room moving the moment its state arrives (the capacity: max_moves_per_s;
// with every room always waiting, latency there is just rooms / throughput). Also prints the
// server's resident memory per room and the game server's capacity as a share of the echo's,
// and, from the unpaced runs, processor time per move of each server and of the load
// generator. A game move is three messages (the move, its state to both players) where an
// echoed one is two, and the load generator spends about as much per move as the server: when
// its threads are at their limit the rates measure it, and the times per move still compare
// the servers.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include "bench/server/EchoServer.h"
#include "bench/server/LoadRoom.h"
#include "tests/platform/net/support/TestCertificates.h"
#include "tests/server/support/ServerProcess.h"

namespace {

using namespace std::chrono_literals;
using Zarvek::Bench::EchoServer;
using Zarvek::Bench::LoadRoom;
namespace net = boost::asio;

// Network threads of both servers, the same for each; ZARVEK_BENCH_SERVER_THREADS overrides it.
const std::size_t ServerThreads = [] {
    const char* set = std::getenv("ZARVEK_BENCH_SERVER_THREADS");
    const long threads = set != nullptr ? std::strtol(set, nullptr, 10) : 0;
    return threads > 0 && threads <= 64 ? static_cast<std::size_t>(threads) : std::size_t{8};
}();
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
    // Processor time per move while measuring, of the server under test and of the load
    // generator's own threads: unlike the rates, barely moved by other work on the machine.
    double ServerCpuMicrosPerMove = 0;
    double LoadCpuMicrosPerMove = 0;
    bool AllRoomsPlayed = false;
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

double Percentile(std::vector<std::uint32_t>& sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

// Runs the load of rooms rooms against port; afterOpen runs once every room plays.
// serverCpu gives the server's processor time so far, in seconds.
template <class AfterOpen, class ServerCpu>
LoadFigures RunLoad(std::uint16_t port, LoadRoom::Mode mode, int rooms, double movesPerSecond,
                    const std::string& caFile, AfterOpen afterOpen, ServerCpu serverCpu) {
    const std::chrono::nanoseconds interval(
        movesPerSecond > 0 ? static_cast<std::int64_t>(1e9 * rooms / movesPerSecond) : 0);
    net::ssl::context tls(net::ssl::context::tls_client);
    tls.set_verify_mode(net::ssl::verify_peer);
    tls.load_verify_file(caFile);
    // One scheduler per thread, each room on one of them, as in the game server: a scheduler
    // shared by every thread costs the load generator a contended lock per handler.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < LoadThreads; ++i) {
        contexts.push_back(std::make_unique<net::io_context>(1));
        work.push_back(net::make_work_guard(*contexts.back()));
    }
    for (auto& context : contexts) {
        threads.emplace_back([&io = *context] { io.run(); });
    }

    LoadRoom::Control control;
    std::vector<std::shared_ptr<LoadRoom>> all;
    std::mutex mutex;
    std::condition_variable changed;
    int ready = 0;
    int failed = 0;
    int started = 0;
    const auto startNext = [&](auto& self) -> void {
        // Called with the lock held.
        if (started >= rooms) {
            return;
        }
        auto room = all[static_cast<std::size_t>(started++)];
        room->Start([&, self](bool ok) {
            std::lock_guard lock(mutex);
            (ok ? ready : failed) += 1;
            self(self);
            changed.notify_all();
        });
    };
    for (int i = 0; i < rooms; ++i) {
        all.push_back(std::make_shared<LoadRoom>(*contexts[static_cast<std::size_t>(i) % contexts.size()],
                                                 tls, port, mode, 1000 + static_cast<std::uint64_t>(i),
                                                 interval, control));
    }
    {
        std::unique_lock lock(mutex);
        for (int i = 0; i < std::min(rooms, OpeningAtOnce); ++i) {
            startNext(startNext);
        }
        changed.wait_for(lock, 120s, [&] { return ready + failed == rooms; });
    }
    LoadFigures figures;
    figures.AllRoomsPlayed = ready == rooms;
    afterOpen();

    std::this_thread::sleep_for(Warmup);
    const auto loadCpu = [&] {
        double sum = 0;
        for (std::thread& t : threads) {
            sum += ThreadCpuSeconds(t.native_handle());
        }
        return sum;
    };
    const double serverCpuBefore = serverCpu();
    const double loadCpuBefore = loadCpu();
    control.Measuring = true;
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(Measured);
    control.Measuring = false;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double serverCpuUsed = serverCpu() - serverCpuBefore;
    const double loadCpuUsed = loadCpu() - loadCpuBefore;
    control.Stopping = true;
    std::this_thread::sleep_for(200ms);
    for (auto& room : all) {
        room->Close();
    }
    work.clear();
    std::this_thread::sleep_for(200ms);
    for (auto& context : contexts) {
        context->stop();
    }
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
    if (!latencies.empty()) {
        figures.ServerCpuMicrosPerMove = 1e6 * serverCpuUsed / static_cast<double>(latencies.size());
        figures.LoadCpuMicrosPerMove = 1e6 * loadCpuUsed / static_cast<double>(latencies.size());
    }
    return figures;
}

// The reported time is the four loads' own (rooms opening, warm-up, measurement, closing):
// making the certificates and starting the servers are left out.
template <class Load> LoadFigures Timed(double& seconds, Load&& load) {
    const auto started = std::chrono::steady_clock::now();
    LoadFigures figures = load();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return figures;
}

void RoomsPlaying(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    Zarvek::Testing::TestCertificates certificates;
    for (auto _ : state) {
        double loadSeconds = 0;
        LoadFigures echoPaced;
        LoadFigures echoMax;
        {
            EchoServer server(certificates.ServerCertFile(), certificates.ServerKeyFile(), ServerThreads);
            const auto echoCpu = [&] { return server.CpuSeconds(); };
            echoPaced = Timed(loadSeconds, [&] {
                return RunLoad(
                    server.Port(), LoadRoom::Mode::Echo, rooms, TargetMovesPerSecond, certificates.CaFile(),
                    [] {}, echoCpu);
            });
            echoMax = Timed(loadSeconds, [&] {
                return RunLoad(
                    server.Port(), LoadRoom::Mode::Echo, rooms, 0, certificates.CaFile(), [] {}, echoCpu);
            });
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
            paced = Timed(loadSeconds, [&] {
                return RunLoad(
                    server.Port(), LoadRoom::Mode::Game, rooms, TargetMovesPerSecond, certificates.CaFile(),
                    [&] { loadedKiB = server.ResidentKiB(); }, serverCpu);
            });
            max = Timed(loadSeconds, [&] {
                return RunLoad(
                    server.Port(), LoadRoom::Mode::Game, rooms, 0, certificates.CaFile(), [] {}, serverCpu);
            });
        }
        state.SetIterationTime(loadSeconds);
        if (!paced.AllRoomsPlayed || !max.AllRoomsPlayed || !echoPaced.AllRoomsPlayed ||
            !echoMax.AllRoomsPlayed) {
            state.SkipWithError("not every room could be opened");
        }
        state.counters["moves_per_s"] = paced.MovesPerSecond;
        state.counters["p50_us"] = paced.P50Micros;
        state.counters["p99_us"] = paced.P99Micros;
        state.counters["max_moves_per_s"] = max.MovesPerSecond;
        state.counters["KiB_per_room"] = static_cast<double>(loadedKiB - baselineKiB) / rooms;
        state.counters["echo_p50_us"] = echoPaced.P50Micros;
        state.counters["echo_p99_us"] = echoPaced.P99Micros;
        state.counters["echo_max_moves_per_s"] = echoMax.MovesPerSecond;
        state.counters["max_vs_echo"] =
            echoMax.MovesPerSecond > 0 ? max.MovesPerSecond / echoMax.MovesPerSecond : 0;
        state.counters["p99_vs_echo"] = echoPaced.P99Micros > 0 ? paced.P99Micros / echoPaced.P99Micros : 0;
        state.counters["cpu_us_per_move"] = max.ServerCpuMicrosPerMove;
        state.counters["echo_cpu_us_per_move"] = echoMax.ServerCpuMicrosPerMove;
        state.counters["load_cpu_us_per_move"] = max.LoadCpuMicrosPerMove;
        state.counters["echo_load_cpu_us_per_move"] = echoMax.LoadCpuMicrosPerMove;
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
