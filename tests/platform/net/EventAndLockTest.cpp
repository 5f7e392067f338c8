/*
 * Checks the order in which Event and AsyncLock run their callbacks, by letting each callback
 * append to a vector and then comparing that vector.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/AsyncLock.h"
#include "platform/net/Event.h"

namespace Zarvek::Platform {
namespace {

TEST(Event, RaisesInSubscriptionOrderAndForgetsUnsubscribed) {
    Event<const std::string&> event;
    std::vector<std::string> calls;
    const auto a = event.Subscribe([&](const std::string& s) { calls.push_back("a" + s); });
    event.Subscribe([&](const std::string& s) { calls.push_back("b" + s); });
    event.Raise("1");
    event.Unsubscribe(a);
    // An unknown token is ignored, so b still hears the next raise.
    event.Unsubscribe(12345);
    event.Raise("2");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST(Event, ChangesDuringARaiseApplyFromTheNextRaise) {
    Event<int> event;
    std::vector<int> calls;
    // Declared before subscribing so the handler can capture it and read the token at raise time.
    // Raise(1) records only 1, although a new handler is added meanwhile; Raise(2) reaches just
    // that one and records 102.
    Event<int>::Token self = 0;
    self = event.Subscribe([&](int v) {
        calls.push_back(v);
        event.Unsubscribe(self);
        event.Subscribe([&](int w) { calls.push_back(100 + w); });
    });
    event.Raise(1);
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 102}));
}

TEST(AsyncLock, HandsThePermitOnInRequestOrder) {
    AsyncLock lock;
    std::vector<int> order;
    lock.Acquire([&] { order.push_back(1); });
    lock.Acquire([&] { order.push_back(2); });
    lock.Acquire([&] { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int>{1})) << "one permit";
    lock.Release();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    lock.Release();
    // Nobody is waiting now, so this release frees the permit.
    lock.Release();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    lock.Acquire([&] { order.push_back(4); });
    EXPECT_EQ(order.back(), 4) << "free again after the last release";
}

} // namespace
} // namespace Zarvek::Platform
