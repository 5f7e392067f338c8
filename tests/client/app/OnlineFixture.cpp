/*
 * Runs two headless games against a live server process and drives them through taps and label
 * reads, as players would. The fixture starts the server or cluster first, then gives its URL and
 * CA file to both devices. Nothing moves unless a test steps frames, so the waiting helpers pump
 * both devices while polling a condition, and match and move helpers are built on those waits.
 * Scripts come from seeded shuffles played through the core rules, which gives tests an expected
 * final state to compare with the devices.
 */
#include "tests/client/app/OnlineFixture.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "client/services/NetClient.h"
#include "core/AxisCapture.h"
#include "core/AxisSelection.h"
#include "core/Board.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "platform/audio/AudioDevice.h"
#include "platform/net/TlsTrust.h"
#include "platform/scene/Node.h"
#include "platform/store/PreferenceStore.h"

namespace Zarvek::Client::App::Testing {

namespace {

// Paths into the scene tree. A path that matches no node reads as a hidden label, so the getters
// below would return "" instead of failing.
constexpr std::string_view StatusLine = "Lobby/LobbyCol/StatusRow/LStatus";
constexpr std::string_view CodeLabel = "Lobby/LobbyCol/CodeRow/CodeChip/LCode";
constexpr std::string_view NoteLine = "Game/Bottom/OnlineNote";
constexpr std::string_view CodeInput = "Lobby/LobbyCol/JoinRow/Input";

// Needs a running test, since there is no current test info outside one. Slashes in parameterized
// names would otherwise create nested folders: suite "Net/0" becomes "Net_0". The process id keeps
// parallel runs apart. Within one test each device needs its own name, or one device's destructor
// deletes the other's folder.
std::filesystem::path DeviceFolder(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& ch : test) {
        if (ch == '/') {
            ch = '_';
        }
    }
    return std::filesystem::temp_directory_path() /
           ("zarvek-online-" + test + "-" + name + "-" + std::to_string(::getpid()));
}

} // namespace

// Fills the board row by row, then shuffles. The same seed repeats the order within one build, but
// std::shuffle may order the cells differently under another standard library.
Script Shuffled(std::uint32_t seed) {
    Script cells;
    for (int r = 0; r < Core::Board::Size; ++r) {
        for (int c = 0; c < Core::Board::Size; ++c) {
            cells.push_back({r, c});
        }
    }
    std::mt19937 engine(seed);
    std::shuffle(cells.begin(), cells.end(), engine);
    return cells;
}

Core::GameState Simulate(const Script& script) {
    Core::GameState state(Core::Player::X);
    for (const Core::Pos& at : script) {
        state.Play(at, Core::AxisSelection{});
    }
    return state;
}

// Tries seeds 0, 1, 2 and so on until the simulated game is not a draw, so repeated calls return
// the same script.
Script WinningScript() {
    std::uint32_t seed = 0;
    while (Simulate(Shuffled(seed)).IsDraw()) {
        ++seed;
    }
    return Shuffled(seed);
}

OnlineDevice::OnlineDevice(const std::string& name, const std::string& url, const std::string& caFile)
    : _dir(DeviceFolder(name)) {
    std::filesystem::remove_all(_dir);
    std::filesystem::create_directories(_dir);
    {
        // The preferences must be on disk before the runtime below is given the same path.
        Platform::PreferenceStore store(_dir / "prefs.json");
        store.SetInt(GameController::OnboardedKey, 1);
        if (!store.Save()) {
            throw std::runtime_error("cannot write the test's preference file");
        }
    }
    Platform::AudioDeviceOptions audio;
    audio.deviceName = "no such device";
    _runtime = std::make_unique<GameRuntime>(_dir / "prefs.json", audio);
    _runtime->App().Resize(720, 1280);
    Game().UseServer(url, Platform::TlsTrust{caFile});
    _driver = std::make_unique<Platform::TestDriver>(_runtime->App());
    _driver->AdvanceFrames(2);
}

// The driver refers to the runtime's app, so it goes first. The runtime goes while _received still
// exists, because the message subscription writes into it. The folder is removed once nothing uses
// it.
OnlineDevice::~OnlineDevice() {
    _driver.reset();
    _runtime.reset();
    std::filesystem::remove_all(_dir);
}

GameController& OnlineDevice::Game() const {
    GameController* controller = _runtime->Controller();
    if (!controller) {
        throw std::logic_error("the game has no controller");
    }
    return *controller;
}

// Reads the file afresh, so it sees only what the game has already saved; 0 stands for a missing
// key.
int OnlineDevice::StoredInt(std::string_view key) const {
    return Platform::PreferenceStore(_dir / "prefs.json").GetInt(key, 0);
}

// A missing node and a hidden one both give false, so a misspelt path passes a check for absence.
bool OnlineDevice::IsActive(std::string_view nameOrPath) const {
    const Platform::Node* node = _driver->Find(nameOrPath);
    return node && node->IsActiveInHierarchy();
}

// A hidden label can still hold its last text, so visibility is checked before reading it.
std::string OnlineDevice::Status() const {
    return IsActive(StatusLine) ? Text(StatusLine) : "";
}

std::string OnlineDevice::CodeLine() const {
    return IsActive(CodeLabel) ? Text(CodeLabel) : "";
}

std::string OnlineDevice::OnlineNote() const {
    return IsActive(NoteLine) ? Text(NoteLine) : "";
}

void OnlineDevice::OpenLobby() {
    _driver->Tap("Btn_Игра по сети");
    Services::NetClient* net = Game().Net();
    // Runs after the tap, which creates the client. Without the flag a second visit to the lobby
    // would subscribe again and record each message twice.
    if (net && !_listening) {
        _listening = true;
        // The client is made with the first lobby and lives as long as the game, which this
        // device outlives.
        (void)net->OnMessage.Subscribe([this](const std::string& json) { _received.push_back(json); });
    }
}

// Counts over the whole log, so a test looking for new messages compares the count before and
// after. Messages that cannot be read are skipped.
int OnlineDevice::ReceivedOfType(std::string_view t) const {
    int count = 0;
    for (const std::string& json : _received) {
        const auto msg = Services::NetClient::Msg::Read(json);
        count += msg && msg->t == t ? 1 : 0;
    }
    return count;
}

void OnlineDevice::TapCreate() {
    _driver->Tap("Lobby/LobbyCol/Btn_Создать игру");
}

// Does not clear the field first: a test that joins again sends backspaces beforehand.
void OnlineDevice::Join(std::string_view code) {
    _driver->Tap(CodeInput);
    _driver->Type(code);
    _driver->Tap("Lobby/LobbyCol/JoinRow/Btn_Войти");
}

void OnlineDevice::TapCell(int r, int c) {
    _driver->Tap("Cell_" + std::to_string(r) + "_" + std::to_string(c));
}

// Runs before the first fixture is constructed, which the constructors rely on when they read
// Certificates.
void OnlineFixture::SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Certificates = new Zarvek::Testing::TestCertificates();
}

void OnlineFixture::TearDownTestSuite() {
    delete Certificates;
    Certificates = nullptr;
}

namespace {

std::vector<std::string> ServerArguments(const std::string& cert, const std::string& key,
                                         const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"--cert", cert, "--key", key};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

} // namespace

// Members initialize in declaration order, so Server exists when the devices ask for its URL;
// destruction runs in reverse, devices before server.
OnlineFixture::OnlineFixture(const std::vector<std::string>& serverOptions)
    : Server(std::make_unique<Zarvek::Testing::ServerProcess>(
          ServerArguments(Certificates->ServerCertFile(), Certificates->ServerKeyFile(), serverOptions))),
      Alice(std::make_unique<OnlineDevice>("alice", Server->Url(), Certificates->CaFile())),
      Bob(std::make_unique<OnlineDevice>("bob", Server->Url(), Certificates->CaFile())) {}

// Server stays null here, so cluster tests must go through Cluster.
OnlineFixture::OnlineFixture(OnCluster)
    : Cluster(std::make_unique<Zarvek::Testing::ClusterScript>(Zarvek::Testing::ClusterScript::Options{
          Certificates->ServerCertFile(), Certificates->ServerKeyFile(), 2, {}, {}})) {
    // The address the development game is built for, only on the balancer's port.
    const std::string url =
        "wss://localhost:" + std::to_string(Cluster->BalancerPort()) + "/zarvek-competitive/ws";
    Alice = std::make_unique<OnlineDevice>("alice", url, Certificates->CaFile());
    Bob = std::make_unique<OnlineDevice>("bob", url, Certificates->CaFile());
}

// The condition is checked before the deadline, so one that already holds returns true without
// stepping a frame, and one met by the last step still counts.
bool OnlineFixture::WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Alice->Driver().AdvanceFrames(1);
        Bob->Driver().AdvanceFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool OnlineFixture::WaitOn(OnlineDevice& device, const std::function<bool()>& cond,
                           std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        device.Driver().AdvanceFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The condition never holds, so the wait runs its full span.
void OnlineFixture::Idle(std::chrono::milliseconds span) {
    (void)WaitFor([] { return false; }, span);
}

bool OnlineFixture::StartMatch(std::string* code) {
    Alice->OpenLobby();
    Alice->TapCreate();
    if (!WaitFor([&] { return Alice->CodeLine().starts_with("Код: "); })) {
        return false;
    }
    // Skips the prefix by its size in bytes, not characters: in UTF-8 it takes 8, so the code
    // starts at byte 8.
    const std::string room = Alice->CodeLine().substr(std::string_view("Код: ").size());
    if (code != nullptr) {
        *code = room;
    }
    Bob->OpenLobby();
    Bob->Join(room);
    return WaitFor([&] { return Alice->IsActive("Game") && Bob->IsActive("Game"); });
}

// Turns each best way into its index among the options, which serves as the plate to tap. Axes
// without a choice add nothing: of three captures where only the second asks, with its best way
// second in the list, the result is {1}.
bool OnlineFixture::Play(OnlineDevice& mover, Core::Pos at) {
    std::vector<int> best;
    if (const Core::GameState* state = mover.Game().State()) {
        for (const Core::AxisCapture& cap : state->Preview(at)) {
            if (cap.NeedsChoice()) {
                const auto options = cap.Options();
                const auto found = std::find(options.begin(), options.end(), cap.Best());
                best.push_back(static_cast<int>(found - options.begin()));
            }
        }
    }
    return PlayPicking(mover, at, best);
}

bool OnlineFixture::PlayPicking(OnlineDevice& mover, Core::Pos at, const std::vector<int>& plates) {
    // Taps wait while the last move plays out, as in a local game.
    if (!WaitFor([&] { return !mover.Game().IsBusy(); })) {
        return false;
    }
    mover.TapCell(at.R, at.C);
    // If no choice appears within 300 ms, the remaining picks are dropped and the final wait
    // decides the result.
    for (const int plate : plates) {
        // Only a server that takes choices gets asked.
        if (!WaitFor([&] { return mover.Game().IsChoosing(); }, std::chrono::milliseconds(300))) {
            break;
        }
        mover.Driver().TapChild("Game/Choice/Plates", static_cast<std::size_t>(plate));
    }
    // Looks only for a filled cell, so the target must be empty beforehand; a taken one would
    // count as success at once.
    const auto shows = [&](const OnlineDevice& device) {
        const Core::GameState* state = device.Game().State();
        return state && !state->Board().IsEmpty(at);
    };
    return WaitFor([&] { return shows(*Alice) && shows(*Bob); });
}

} // namespace Zarvek::Client::App::Testing
