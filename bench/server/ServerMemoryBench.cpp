// What the game server keeps in memory per connection: the real zarvek-server on loopback
// is given many idle TLS WebSocket connections, then many connections stuck before their TLS
// handshake, then a burst of full handshakes that all close again; its resident memory is read
// from /proc after each step. Figures only: KiB per idle connection, KiB per pending
// handshake, and the resident memory after the burst as a share of the start, both of the
// server just started and of the server once a few hundred connections have come and gone.
// What a server that has served connections keeps beyond its start is mostly the code they
// ran, paged in from its files, and the reactor's record of each socket open at the peak.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/strand.hpp>
#include <cstdlib>

#include "bench/server/LoadConnection.h"
#include "tests/platform/net/support/TestCertificates.h"
#include "tests/server/support/ServerProcess.h"

namespace {

using namespace std::chrono_literals;
using Zarvek::Bench::LoadConnection;
namespace net = boost::asio;

// A smoke run, which only checks that the benchmark still works, opens a twentieth of them.
const int SmokeDivisor = std::getenv("ZARVEK_BENCH_SMOKE") ? 20 : 1;
const int IdleConnections = 2000 / SmokeDivisor;
const int PendingHandshakes = 2000 / SmokeDivisor;
const int BurstHandshakes = 4000 / SmokeDivisor;
// Enough to pass every network thread a few dozen connections.
const int WarmUpConnections = 256 / SmokeDivisor;
constexpr std::size_t ClientThreads = 4;

// Lets this process (and the server it starts, which inherits it) hold every connection.
void RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Many real TLS WebSocket clients on a few threads.
class Clients {
public:
    explicit Clients(const std::string& caFile)
        : _io(static_cast<int>(ClientThreads)), _work(net::make_work_guard(_io)) {
        _tls.set_verify_mode(net::ssl::verify_peer);
        _tls.load_verify_file(caFile);
        for (std::size_t i = 0; i < ClientThreads; ++i) {
            _threads.emplace_back([this] { _io.run(); });
        }
    }
    ~Clients() {
        CloseAll();
        _work.reset();
        _io.stop();
        for (std::thread& t : _threads) {
            t.join();
        }
    }

    // Opens count connections, at most 64 handshakes at a time; true when all are open.
    bool Open(std::uint16_t port, int count) {
        std::atomic<int> opened{0};
        std::atomic<int> failed{0};
        for (int i = 0; i < count; ++i) {
            while (i - opened - failed >= 64) {
                std::this_thread::sleep_for(1ms);
            }
            auto connection = std::make_shared<LoadConnection>(net::make_strand(_io), _tls);
            _open.push_back(connection);
            connection->Connect(
                port, [&](bool ok) { (ok ? opened : failed) += 1; }, [](std::string_view) {});
        }
        while (opened + failed < count) {
            std::this_thread::sleep_for(1ms);
        }
        return failed == 0;
    }

    void CloseAll() {
        for (auto& connection : _open) {
            connection->Close();
        }
        _open.clear();
    }

private:
    net::io_context _io;
    net::ssl::context _tls{net::ssl::context::tls_client};
    net::executor_work_guard<net::io_context::executor_type> _work;
    std::vector<std::thread> _threads;
    std::vector<std::shared_ptr<LoadConnection>> _open;
};

// Resident memory once it has stayed put for a second and a half (the server has finished
// closing connections and handed freed memory back), or after eight seconds.
long SettledKiB(const Zarvek::Testing::ServerProcess& server) {
    long last = server.ResidentKiB();
    auto since = std::chrono::steady_clock::now();
    const auto deadline = since + 8s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        const long now = server.ResidentKiB();
        if (now != last) {
            last = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= 1500ms) {
            break;
        }
    }
    return last;
}

void ConnectionMemory(benchmark::State& state) {
    RaiseOpenFileLimit();
    Zarvek::Testing::TestCertificates certificates;
    for (auto _ : state) {
        Zarvek::Testing::ServerProcess server({"--cert", certificates.ServerCertFile(), "--key",
                                               certificates.ServerKeyFile(), "--threads", "4",
                                               "--max-connections", "10000", "--max-connections-per-address",
                                               "10000", "--handshake-timeout", "30"});
        const long startKiB = SettledKiB(server);
        bool ok = true;

        {
            Clients clients(certificates.CaFile());
            ok = clients.Open(server.Port(), WarmUpConnections) && ok;
        }
        const long warmKiB = SettledKiB(server);

        long idleKiB = 0;
        {
            Clients clients(certificates.CaFile());
            ok = clients.Open(server.Port(), IdleConnections) && ok;
            // From the cold start: the threads' caches are in it, as they are in a server's
            // first connections.
            idleKiB = SettledKiB(server) - startKiB;
        }
        const long afterIdleKiB = SettledKiB(server);

        long pendingKiB = 0;
        {
            net::io_context io;
            std::vector<net::ip::tcp::socket> sockets;
            const net::ip::tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), server.Port());
            for (int i = 0; i < PendingHandshakes; ++i) {
                sockets.emplace_back(io).connect(endpoint);
            }
            std::this_thread::sleep_for(300ms);
            pendingKiB = SettledKiB(server) - afterIdleKiB;
        }
        const long afterPendingKiB = SettledKiB(server);

        long burstPeakKiB = 0;
        {
            Clients clients(certificates.CaFile());
            ok = clients.Open(server.Port(), BurstHandshakes) && ok;
            burstPeakKiB = server.ResidentKiB();
        }
        const long afterBurstKiB = SettledKiB(server);
        if (!ok) {
            state.SkipWithError("not every connection could be opened");
        }
        state.counters["start_KiB"] = static_cast<double>(startKiB);
        state.counters["KiB_per_idle_connection"] = static_cast<double>(idleKiB) / IdleConnections;
        state.counters["KiB_per_pending_handshake"] = static_cast<double>(pendingKiB) / PendingHandshakes;
        state.counters["burst_peak_KiB"] = static_cast<double>(burstPeakKiB);
        state.counters["after_burst_KiB"] = static_cast<double>(afterBurstKiB);
        state.counters["after_burst_vs_start"] =
            static_cast<double>(afterBurstKiB) / static_cast<double>(startKiB);
        state.counters["warm_KiB"] = static_cast<double>(warmKiB);
        state.counters["after_burst_vs_warm"] =
            static_cast<double>(afterBurstKiB) / static_cast<double>(warmKiB);
        state.counters["after_pending_vs_start"] =
            static_cast<double>(afterPendingKiB) / static_cast<double>(startKiB);
    }
}

} // namespace

BENCHMARK(ConnectionMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
