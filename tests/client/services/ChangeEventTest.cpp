#include <gtest/gtest.h>

#include <string>

#include "client/services/ChangeEvent.h"

namespace Zarvek::Client::Services {
namespace {

TEST(ChangeEventTest, RunsListenersInSubscriptionOrderUntilUnsubscribed) {
    ChangeEvent event;
    std::string log;
    const auto a = event.Subscribe([&] { log += 'a'; });
    event.Subscribe([&] { log += 'b'; });
    event.Raise();
    event.Unsubscribe(a);
    event.Unsubscribe(a);    // a second time is harmless
    event.Unsubscribe(9999); // so is a token never handed out
    event.Raise();
    EXPECT_EQ(log, "abb");
}

TEST(ChangeEventTest, RaiseWithoutListenersDoesNothing) {
    ChangeEvent event;
    EXPECT_FALSE(event.HasListeners());
    event.Raise();
    event.Subscribe({}); // an empty handler is skipped, not called
    event.Raise();
}

TEST(ChangeEventTest, ListenerMayUnsubscribeDuringRaise) {
    ChangeEvent event;
    int first = 0;
    int second = 0;
    ChangeEvent::Token self = 0;
    self = event.Subscribe([&] {
        ++first;
        event.Unsubscribe(self);
        event.Subscribe([&] { ++second; });
    });
    event.Raise();
    event.Raise();
    EXPECT_EQ(first, 1);
    // The listener added during the first round runs only from the second round on.
    EXPECT_EQ(second, 1);
}

} // namespace
} // namespace Zarvek::Client::Services
