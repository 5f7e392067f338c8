// The network threads' pool: a renewal hands each context to a new thread while its timers,
// queued handlers and chains of work go on where they were, never two at once, and a stop
// ends the pool whether or not a renewal is under way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/IoPool.h"

namespace Zarvek::Server {
namespace {

using namespace std::chrono_literals;

// One context's chain of handlers, each posting the next, noting the threads it ran on and
// whether two of its handlers ever overlapped.
struct Chain {
    boost::asio::io_context* Io = nullptr;
    std::atomic<long> Steps{0};
    std::atomic<bool> Inside{false};
    std::atomic<bool> Overlapped{false};
    std::mutex Mutex;
    // Kernel thread ids: a new thread may take over the old one's pthread handle and stack.
    std::set<pid_t> Threads;

    void Step() {
        if (Inside.exchange(true)) {
            Overlapped = true;
        }
        {
            std::lock_guard lock(Mutex);
            Threads.insert(::gettid());
        }
        ++Steps;
        Inside = false;
        boost::asio::post(*Io, [this] { Step(); });
    }
    std::size_t ThreadCount() {
        std::lock_guard lock(Mutex);
        return Threads.size();
    }
};

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// Runs the pool on a thread of its own, as the server's main thread does.
struct RunningPool {
    explicit RunningPool(std::size_t threads) : Pool(threads), Runner([this] { Pool.Run(); }) {}
    ~RunningPool() { Stop(); }
    void Stop() {
        Pool.Stop();
        if (Runner.joinable()) {
            Runner.join();
        }
    }
    IoPool Pool;
    std::thread Runner;
};

TEST(IoPoolTest, ARenewalMovesEachContextToANewThreadAndItsWorkGoesOn) {
    constexpr std::size_t Contexts = 3;
    RunningPool running(Contexts);
    std::vector<std::unique_ptr<Chain>> chains;
    std::vector<std::unique_ptr<boost::asio::steady_timer>> timers;
    std::atomic<int> timersFired{0};
    for (std::size_t i = 0; i < Contexts; ++i) {
        chains.push_back(std::make_unique<Chain>());
        chains.back()->Io = &running.Pool.Next();
        boost::asio::post(*chains.back()->Io, [chain = chains.back().get()] { chain->Step(); });
        // Waits that began before the renewal and end after it.
        timers.push_back(std::make_unique<boost::asio::steady_timer>(*chains.back()->Io, 300ms));
        timers.back()->async_wait([&](boost::system::error_code ec) {
            if (!ec) {
                ++timersFired;
            }
        });
    }
    ASSERT_TRUE(WaitFor([&] { return chains.back()->Steps > 1000; }));

    running.Pool.Renew();
    ASSERT_TRUE(WaitFor([&] { return running.Pool.Renewals() == 1; }));
    std::vector<long> afterRenewal;
    for (auto& chain : chains) {
        afterRenewal.push_back(chain->Steps);
    }
    ASSERT_TRUE(WaitFor([&] { return timersFired == static_cast<int>(Contexts); }));
    for (std::size_t i = 0; i < Contexts; ++i) {
        EXPECT_TRUE(WaitFor([&] { return chains[i]->Steps > afterRenewal[i] + 1000; })) << "context " << i;
        EXPECT_EQ(chains[i]->ThreadCount(), 2u) << "context " << i;
        EXPECT_FALSE(chains[i]->Overlapped) << "context " << i;
    }
    // Before the chains and timers go, which the threads are still using.
    running.Stop();
}

TEST(IoPoolTest, AsksMadeWhileARenewalRunsBringOneMoreAtMost) {
    RunningPool running(2);
    for (int i = 0; i < 50; ++i) {
        running.Pool.Renew();
    }
    ASSERT_TRUE(WaitFor([&] { return running.Pool.Renewals() >= 1; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_GE(running.Pool.Renewals(), 1u);
    EXPECT_LE(running.Pool.Renewals(), 2u);
    // Still serving after them.
    std::atomic<bool> ran{false};
    boost::asio::post(running.Pool.Next(), [&] { ran = true; });
    EXPECT_TRUE(WaitFor([&] { return ran.load(); }));
}

TEST(IoPoolTest, AStopEndsThePoolWhenARenewalIsUnderWayOrJustAsked) {
    // Stopping at once, after a moment and after the renewal: Run returns each time.
    for (const auto wait : {0ms, 1ms, 50ms}) {
        IoPool pool(4);
        std::thread runner([&] { pool.Run(); });
        pool.Renew();
        std::this_thread::sleep_for(wait);
        pool.Stop();
        runner.join();
    }
}

} // namespace
} // namespace Zarvek::Server
