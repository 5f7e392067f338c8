/*
 * Checks the handover of one value from a Promise to its Future, on one thread and across two. A
 * future starts pending and becomes ready either by SetValue or by losing its promise, which
 * leaves it broken. Get throws while pending, gives the value once set, and gives a default value
 * when broken.
 */
#include "platform/time/Future.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace Zarvek::Platform {
namespace {

TEST(Future, IsNotReadyUntilTheValueIsSetAndGetBeforeThatThrows) {
    Promise<int> promise;
    const Future<int> future = promise.GetFuture();
    EXPECT_FALSE(future.IsReady());
    EXPECT_THROW(future.Get(), std::logic_error);

    EXPECT_TRUE(promise.SetValue(7));
    EXPECT_TRUE(future.IsReady());
    EXPECT_FALSE(future.IsBroken());
    EXPECT_EQ(future.Get(), 7);
    EXPECT_EQ(future.Get(), 7) << "reading does not consume the value";
}

TEST(Future, FirstValueWins) {
    Promise<std::string> promise;
    const Future<std::string> future = promise.GetFuture();
    EXPECT_TRUE(promise.SetValue("first"));
    // The false result tells the caller that the value was too late; the first stays.
    EXPECT_FALSE(promise.SetValue("second"));
    EXPECT_EQ(future.Get(), "first");
}

TEST(Future, PromiseDestroyedUnfulfilledBreaksTheFuture) {
    // Declared outside the block so that it outlives the promise.
    Future<bool> future;
    {
        Promise<bool> promise;
        future = promise.GetFuture();
    }
    EXPECT_TRUE(future.IsReady());
    EXPECT_TRUE(future.IsBroken());
    // A broken future counts as ready, so Get must return bool's default instead of throwing.
    EXPECT_FALSE(future.Get());
}

TEST(Future, MovingAPromiseHandsItOverWithoutBreakingIt) {
    Promise<int> original;
    const Future<int> future = original.GetFuture();
    Promise<int> moved = std::move(original);
    // The state moved along with the promise, so the emptied original must not break it.
    EXPECT_FALSE(future.IsReady());
    moved.SetValue(3);
    EXPECT_EQ(future.Get(), 3);

    Promise<int> replaced;
    const Future<int> dropped = replaced.GetFuture();
    replaced = Promise<int>();
    EXPECT_TRUE(dropped.IsBroken()) << "assigning over a pending promise abandons it";
}

TEST(Future, FulfilledPromiseIsNotBrokenByItsDestruction) {
    Future<void> future;
    {
        Promise<void> promise;
        future = promise.GetFuture();
        promise.SetValue();
    }
    EXPECT_TRUE(future.IsReady());
    EXPECT_FALSE(future.IsBroken());
    EXPECT_NO_THROW(future.Get());
}

TEST(Future, DefaultConstructedFutureIsBroken) {
    const Future<int> future;
    EXPECT_TRUE(future.IsReady());
    EXPECT_TRUE(future.IsBroken());
    EXPECT_EQ(future.Get(), 0);
}

TEST(Future, ValueSetOnAnotherThreadIsSeenWhole) {
    // Run under the sanitizers (thread races show up as torn strings or leaks there).
    for (int round = 0; round < 200; ++round) {
        Promise<std::string> promise;
        const Future<std::string> future = promise.GetFuture();
        // The lambda owns the promise and is mutable because setting the value changes it.
        std::thread io([p = std::move(promise)]() mutable { p.SetValue(std::string(64, 'x')); });
        while (!future.IsReady()) {
            std::this_thread::yield();
        }
        EXPECT_EQ(future.Get(), std::string(64, 'x'));
        // Each round must join, since destroying a joinable thread ends the program.
        io.join();
    }
}

} // namespace
} // namespace Zarvek::Platform
