/*
 * Runs the whole game inside a test, on a preference file in a folder that belongs to that one
 * test. The constructor makes the folder, Launch builds a runtime on it and a driver over the
 * runtime's application, and the playing helpers tap nodes by name and advance frames until the
 * game is idle. The helpers that play or read the screen need a Launch first, while the preference
 * helpers work on the file alone and can run before it.
 */
#include "tests/client/app/AppFixture.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include <unistd.h>

#include "platform/audio/AudioDevice.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"
#include "platform/store/PreferenceStore.h"

namespace Zarvek::Client::App::Testing {

void AppFixture::SetUpTestSuite() {
    // The last argument overwrites a value already in the environment, so the dummy driver is
    // chosen whatever the machine has set.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

AppFixture::AppFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& ch : name) {
        // Parameterised tests have slashes in their names, which would otherwise turn the name
        // into nested folders.
        if (ch == '/') {
            ch = '_';
        }
    }
    // The process id keeps test programs running side by side apart; clearing the folder first
    // drops what an earlier process with the same id may have left.
    _dir = std::filesystem::temp_directory_path() / ("zarvek-app-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(_dir);
    std::filesystem::create_directories(_dir);
}

AppFixture::~AppFixture() {
    // The driver works on the runtime's application, so it goes first, and the folder is removed
    // only once the runtime that uses it is gone.
    _driver.reset();
    _runtime.reset();
    std::filesystem::remove_all(_dir);
}

void AppFixture::Launch(int width, int height, std::optional<Platform::AssetLocator> assets) {
    // One game at a time: the audio manager is a single instance.
    _driver.reset();
    // Assigning the new runtime alone would build it while the old one still lived, so the old one
    // is released beforehand.
    _runtime.reset();
    Platform::AudioDeviceOptions audio;
    audio.deviceName = "no such device";
    _runtime = assets ? std::make_unique<GameRuntime>(_dir / "prefs.json", audio, std::move(*assets))
                      : std::make_unique<GameRuntime>(_dir / "prefs.json", audio);
    // The size is set before the driver runs any frame, so the start-up frame is already laid out
    // for it.
    _runtime->App().Resize(width, height);
    _driver = std::make_unique<Platform::TestDriver>(_runtime->App());
    // The start-up frame, then one to let the first fades and layouts settle.
    _driver->AdvanceFrames(2);
}

void AppFixture::MarkOnboarded() {
    StoreInt("zarvek_onboarded", 1);
}

void AppFixture::StoreInt(std::string_view key, int value) {
    Platform::PreferenceStore store(_dir / "prefs.json");
    store.SetInt(key, value);
    // A failed save ends only this helper; the calling test goes on unless it checks for the
    // failure.
    ASSERT_TRUE(store.Save());
}

int AppFixture::StoredInt(std::string_view key) const {
    return Platform::PreferenceStore(_dir / "prefs.json").GetInt(key, 0);
}

GameController& AppFixture::Game() const {
    GameController* controller = _runtime->Controller();
    if (!controller) {
        throw std::logic_error("the game has no controller");
    }
    return *controller;
}

void AppFixture::PlayCell(int r, int c) {
    _driver->Tap("Cell_" + std::to_string(r) + "_" + std::to_string(c));
    Settle();
}

void AppFixture::PlayCells(const std::vector<Core::Pos>& cells) {
    for (const Core::Pos& p : cells) {
        PlayCell(p.R, p.C);
    }
}

void AppFixture::Settle(float limit) {
    // The limit is turned into whole frames, rounded up: 5 s at 1/60 s is about 300. The game is
    // asked before each frame, so an idle one advances none, and reaching the limit ends the wait
    // without an error.
    const int frames = static_cast<int>(std::ceil(limit / _driver->FixedDelta()));
    for (int i = 0; i < frames && Game().IsBusy(); ++i) {
        _driver->AdvanceFrames(1);
    }
}

bool AppFixture::IsActive(std::string_view nameOrPath) const {
    const Platform::Node* node = _driver->Find(nameOrPath);
    // A name that matches no node reads as inactive.
    return node && node->IsActiveInHierarchy();
}

Platform::Color AppFixture::ImageColor(std::string_view nameOrPath) const {
    const auto* image = _driver->Get(nameOrPath).GetComponent<Platform::Image>();
    if (!image) {
        throw std::logic_error("node " + std::string(nameOrPath) + " has no image");
    }
    return image->GetColor();
}

std::vector<std::string> AppFixture::ScreenOrder() const {
    std::vector<std::string> names;
    const Platform::Node& root = App().Canvas();
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        const std::string& name = root.Child(i).Name();
        if (name != "GameController" && name != "Audio") {
            names.push_back(name);
        }
    }
    return names;
}

::testing::AssertionResult ColorNear(Platform::Color actual, Platform::Color expected, float tolerance) {
    // All four channels must match, alpha included, and a difference equal to the tolerance still
    // passes.
    const bool near =
        std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
    if (near) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "colour (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ", " << actual.a << "), expected (" << expected.r << ", "
                                         << expected.g << ", " << expected.b << ", " << expected.a << ")";
}

} // namespace Zarvek::Client::App::Testing
