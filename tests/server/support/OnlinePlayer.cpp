/*
 * Drives a NetClient from the test's thread and turns its callbacks into waits with a deadline.
 * The constructor's handlers collect messages and close reasons in two containers; Next,
 * NothingFor and WaitClosed call Poll until the one they watch fills or time runs out. Only Next
 * takes anything out, so a message that arrives during another wait is still there for it.
 */
#include "tests/server/support/OnlinePlayer.h"

#include <gtest/gtest.h>

#include <thread>

namespace Zarvek::Testing {

using Client::Services::NetClient;

OnlinePlayer::OnlinePlayer(const Platform::TlsTrust& trust) : _net(trust) {
    _net.OnMessage.Subscribe([this](const std::string& m) { _inbox.push_back(m); });
    _net.OnClosed.Subscribe([this](const std::string& r) { _closed.push_back(r); });
}

bool OnlinePlayer::Connect(const std::string& url) {
    const Platform::Future<bool> connected = _net.Connect(url);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Get is reached only with a ready future, so a timeout comes back as false instead of
    // blocking.
    while (!connected.IsReady() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return connected.IsReady() && connected.Get();
}

std::string OnlinePlayer::Next(const std::string& type, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (_inbox.empty() && std::chrono::steady_clock::now() < deadline) {
        _net.Poll();
        if (_inbox.empty()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    if (_inbox.empty()) {
        ADD_FAILURE() << "no \"" << type << "\" message arrived";
        return {};
    }
    std::string message = std::move(_inbox.front());
    // Taken out before the type check, so a message of the wrong type is used up and the following
    // call sees the one after it.
    _inbox.pop_front();
    const std::optional<NetClient::Msg> msg = NetClient::Msg::Read(message);
    if (!msg || msg->t != type) {
        ADD_FAILURE() << "expected \"" << type << "\", got " << message;
        return {};
    }
    return message;
}

bool OnlinePlayer::NothingFor(std::chrono::milliseconds quiet) {
    const auto deadline = std::chrono::steady_clock::now() + quiet;
    // A message left from before makes this false at once, without a Poll.
    while (_inbox.empty() && std::chrono::steady_clock::now() < deadline) {
        _net.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return _inbox.empty();
}

std::optional<std::string> OnlinePlayer::WaitClosed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (_closed.empty() && std::chrono::steady_clock::now() < deadline) {
        _net.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (_closed.empty()) {
        return std::nullopt;
    }
    // The reason stays stored, so later calls return this first one again without waiting.
    return _closed.front();
}

} // namespace Zarvek::Testing
