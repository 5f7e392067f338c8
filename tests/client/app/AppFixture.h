#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/GameController.h"
#include "client/app/GameRuntime.h"
#include "core/Pos.h"
#include "platform/app/TestDriver.h"
#include "platform/base/Color.h"
#include "platform/resources/AssetLocator.h"

namespace Zarvek::Client::App::Testing {

// The whole game, headless: each Launch is one run of the game (runtime, start-up, first
// frames) on this test's own preference file in a fresh temporary folder, with a test
// driver at a fixed 1/60 s delta. Relaunching keeps the file, as restarting the game
// does. Audio goes to SDL's dummy driver with no device opened, so nothing plays and the
// audio manager still works. Assets come from the copy beside the test program unless a
// test gives a folder of its own.
class AppFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();

    AppFixture();
    ~AppFixture() override;

    // Section: running the game.
    void Launch(int width = 720, int height = 1280,
                std::optional<Platform::AssetLocator> assets = std::nullopt);
    // Writes the onboarding as seen, so the next Launch opens on the menu.
    void MarkOnboarded();
    void StoreInt(std::string_view key, int value);
    int StoredInt(std::string_view key) const;

    GameController& Game() const;
    Platform::TestDriver& Driver() const { return *_driver; }
    Platform::Application& App() const { return _runtime->App(); }
    GameRuntime& Runtime() const { return *_runtime; }
    const std::filesystem::path& Folder() const { return _dir; }

    // Section: playing.
    // Taps a cell and plays out the move's effects (and the bot's answer against the bot).
    void PlayCell(int r, int c);
    // Plays the cells in order, two players alternating from the current side.
    void PlayCells(const std::vector<Core::Pos>& cells);
    // Advances until no move is animated and no bot is thinking, at most `limit` seconds.
    void Settle(float limit = 5.0f);

    // Section: reading the screen.
    bool IsActive(std::string_view nameOrPath) const;
    Platform::Color ImageColor(std::string_view nameOrPath) const;
    // The names of the canvas root's children that carry a screen's panel, in sibling order.
    std::vector<std::string> ScreenOrder() const;

private:
    std::filesystem::path _dir;
    std::unique_ptr<GameRuntime> _runtime;
    std::unique_ptr<Platform::TestDriver> _driver;
};

// Colours match within float rounding of the palette arithmetic.
::testing::AssertionResult ColorNear(Platform::Color actual, Platform::Color expected,
                                     float tolerance = 1e-4f);

} // namespace Zarvek::Client::App::Testing
