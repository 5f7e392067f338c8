#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/GameController.h"
#include "client/app/GameRuntime.h"
#include "core/GameState.h"
#include "core/Pos.h"
#include "platform/app/TestDriver.h"
#include "tests/platform/net/support/TestCertificates.h"
#include "tests/server/support/ClusterScript.h"
#include "tests/server/support/ServerProcess.h"

namespace Zarvek::Client::App::Testing {

// One device of an online test: a whole headless game on its own preference file in its own
// temporary folder, already past the onboarding, pointed at the test's server and its CA.
class OnlineDevice {
public:
    OnlineDevice(const std::string& name, const std::string& url, const std::string& caFile);
    ~OnlineDevice();
    OnlineDevice(const OnlineDevice&) = delete;
    OnlineDevice& operator=(const OnlineDevice&) = delete;

    GameController& Game() const;
    Platform::TestDriver& Driver() const { return *_driver; }
    int StoredInt(std::string_view key) const;

    bool IsActive(std::string_view nameOrPath) const;
    std::string Text(std::string_view nameOrPath) const { return _driver->LabelText(nameOrPath); }
    // The lobby's status line, or "" while it is hidden.
    std::string Status() const;
    std::string CodeLine() const;
    // The game screen's online note (a reconnect or a rematch offer), or "" while it is hidden.
    std::string OnlineNote() const;
    std::string ResultTitle() const { return Text("RTitle"); }

    // Every message this device's client was handed, in order, since the lobby was first
    // opened: what the server sent it.
    const std::vector<std::string>& Received() const { return _received; }
    // How many of them are of type t.
    int ReceivedOfType(std::string_view t) const;

    // Menu -> lobby.
    void OpenLobby();
    void TapCreate();
    // Types code into the friend's-code field and taps "Войти".
    void Join(std::string_view code);
    void TapCell(int r, int c);

private:
    std::filesystem::path _dir;
    std::unique_ptr<GameRuntime> _runtime;
    std::unique_ptr<Platform::TestDriver> _driver;
    std::vector<std::string> _received;
    bool _listening = false;
};

// Every cell once, in the order two devices tap them (X first, then alternating).
using Script = std::vector<Core::Pos>;
// Every cell of the board in an order the seed picks.
Script Shuffled(std::uint32_t seed);
// The game the server plays over the script: where a move offers a choice, it strikes the
// axis's best way, as the core does without a selection.
Core::GameState Simulate(const Script& script);
// A script with a winner, so that a tally has something to count.
Script WinningScript();

// Two devices and the real game server on loopback with a throwaway CA, made afresh for each
// test; or, for the tests of a cluster, the cluster script's Redis, two nodes and haproxy,
// the devices connecting to the balancer. The devices' frames are stepped alternately, as two
// machines would run side by side; every wait is bounded in wall-clock time, since the server
// answers in real time.
class OnlineFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // The server gets these options besides its certificate.
    explicit OnlineFixture(const std::vector<std::string>& serverOptions = {});
    struct OnCluster {};
    explicit OnlineFixture(OnCluster);

    // Steps both devices one frame until cond holds; false after timeout.
    bool WaitFor(const std::function<bool()>& cond,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Steps both devices for a short real-time while, for checks that something does not
    // happen.
    void Idle(std::chrono::milliseconds span = std::chrono::milliseconds(300));
    // Steps one device alone, the other standing still, until cond holds; false after timeout.
    static bool WaitOn(OnlineDevice& device, const std::function<bool()>& cond,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Alice creates a room and Bob joins it by its code; true once both play. The code is
    // returned through code.
    bool StartMatch(std::string* code = nullptr);
    // The mover taps (r, c) and, where the move asks how to strike, picks each axis's best
    // way, as a server given no choice strikes; true once both devices show the piece.
    bool Play(OnlineDevice& mover, Core::Pos at);
    // The same with the given plate picked for each axis asked, in the order asked.
    bool PlayPicking(OnlineDevice& mover, Core::Pos at, const std::vector<int>& plates);

    static inline Zarvek::Testing::TestCertificates* Certificates = nullptr;
    // One of the two: the lone server, or the cluster.
    std::unique_ptr<Zarvek::Testing::ServerProcess> Server;
    std::unique_ptr<Zarvek::Testing::ClusterScript> Cluster;
    std::unique_ptr<OnlineDevice> Alice;
    std::unique_ptr<OnlineDevice> Bob;
};

} // namespace Zarvek::Client::App::Testing
