/*
 * Runs one load from opening the rooms to computing its figures. The calling thread sets
 * everything up, opens the rooms a limited number at a time, then times the warm-up and the
 * measured span by sleeping while the rooms play on the load threads. The two sides meet in the
 * counters under mutex during opening and in the atomic Control flags afterwards. Each room writes
 * its latencies without a lock, so they are read only after the threads are joined.
 */
#include "bench/server/LoadRun.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

namespace Zarvek::Bench {

namespace {

using namespace std::chrono_literals;
namespace net = boost::asio;

// Rooms that may be opening at once; more would only queue TLS handshakes.
constexpr int OpeningAtOnce = 64;

// sorted must be in ascending order. The position is cut down to a whole index, not interpolated:
// 200 values at 0.99 give 197.01, so index 197.
double Percentile(const std::vector<std::uint32_t>& sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    return sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))];
}

} // namespace

bool LoadRun::Smoke() {
    static const bool smoke = std::getenv("ZARVEK_BENCH_SMOKE") != nullptr;
    return smoke;
}

LoadRun::Figures LoadRun::Run(const Options& options, const Hooks& hooks) {
    const std::chrono::milliseconds warmup = Smoke() ? 100ms : 1000ms;
    const std::chrono::milliseconds measured = Smoke() ? 200ms : 4000ms;
    const int rooms = options.Rooms;
    // The total rate is shared out: 1000 rooms at 20000 moves per second give an interval of
    // 50000000 ns, one move per room every 50 ms.
    const std::chrono::nanoseconds interval(
        options.MovesPerSecond > 0 ? static_cast<std::int64_t>(1e9 * rooms / options.MovesPerSecond) : 0);
    net::ssl::context tls(net::ssl::context::tls_client);
    tls.set_verify_mode(net::ssl::verify_peer);
    tls.load_verify_file(options.CaFile);
    // One scheduler per thread, each room on one of them, as in the game server: a scheduler
    // shared by every thread costs the load generator a contended lock per handler.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < LoadThreads; ++i) {
        contexts.push_back(std::make_unique<net::io_context>(1));
        // Without a guard run() would return at once, as no room has given it work yet.
        work.push_back(net::make_work_guard(*contexts.back()));
    }
    for (auto& context : contexts) {
        threads.emplace_back([&io = *context] { io.run(); });
    }
    std::vector<std::thread::native_handle_type> handles;
    for (std::thread& t : threads) {
        handles.push_back(t.native_handle());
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
        // Each report, good or bad, opens one more room, so the number opening never grows past
        // the first batch: of 1000 rooms 64 start, and the first to report starts the 65th.
        all[static_cast<std::size_t>(started++)]->Start([&, self](bool ok) {
            std::lock_guard lock(mutex);
            (ok ? ready : failed) += 1;
            self(self);
            changed.notify_all();
        });
    };
    for (int i = 0; i < rooms; ++i) {
        all.push_back(std::make_shared<LoadRoom>(*contexts[static_cast<std::size_t>(i) % contexts.size()],
                                                 tls, options.Port, options.Mode,
                                                 1000 + static_cast<std::uint64_t>(i), interval, control));
    }
    {
        // all must be complete by now, since callbacks on the load threads index it through
        // startNext.
        std::unique_lock lock(mutex);
        for (int i = 0; i < std::min(rooms, OpeningAtOnce); ++i) {
            startNext(startNext);
        }
        changed.wait_for(lock, options.OpenTimeout, [&] { return ready + failed == rooms; });
    }
    Figures figures;
    figures.AllRoomsPlayed = ready == rooms;
    figures.RoomsFailed = failed;
    figures.RoomsNeverReady = rooms - ready - failed;
    if (hooks.AfterOpen) {
        hooks.AfterOpen();
    }

    std::this_thread::sleep_for(warmup);
    if (hooks.MeasuringBegins) {
        hooks.MeasuringBegins(handles);
    }
    control.Measuring = true;
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(measured);
    control.Measuring = false;
    // The sleep may overrun, so the rate divides by the time that really passed.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (hooks.MeasuringEnded) {
        hooks.MeasuringEnded(handles);
    }
    // Rooms answer no further state with a move from here, and the pause lets messages under way
    // arrive before the sockets close.
    control.Stopping = true;
    std::this_thread::sleep_for(200ms);
    for (auto& room : all) {
        room->Close();
    }
    work.clear();
    std::this_thread::sleep_for(200ms);
    // Dropping the guards lets run() return once its work is done; stop() ends a context that
    // still has some, so the joins don't wait for it.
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
    figures.Moves = latencies.size();
    figures.MovesPerSecond = static_cast<double>(latencies.size()) / seconds;
    figures.P50Micros = Percentile(latencies, 0.50);
    figures.P99Micros = Percentile(latencies, 0.99);
    return figures;
}

} // namespace Zarvek::Bench
