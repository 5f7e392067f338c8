#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "client/services/NetClient.h"
#include "platform/net/TlsTrust.h"

namespace Zarvek::Testing {

// One side of an online game in a test: a real NetClient, polled like the game's frame loop
// does, with the messages it delivered kept in arrival order. Every wait is bounded.
class OnlinePlayer {
public:
    explicit OnlinePlayer(const Platform::TlsTrust& trust);

    Client::Services::NetClient& Net() { return _net; }
    bool Connect(const std::string& url);
    // The next delivered message; fails the test (and returns "") unless its type is type.
    std::string Next(const std::string& type, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when no message arrives within quiet.
    bool NothingFor(std::chrono::milliseconds quiet);
    // Polls until the closed notification; its reason, or nothing on a timeout.
    std::optional<std::string> WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    const std::vector<std::string>& ClosedReasons() const { return _closed; }

private:
    Client::Services::NetClient _net;
    std::deque<std::string> _inbox;
    std::vector<std::string> _closed;
};

} // namespace Zarvek::Testing
