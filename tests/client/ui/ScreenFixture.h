#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/services/CaptureFxService.h"
#include "client/services/SpriteSet.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/Theme.h"
#include "client/services/Themes.h"
#include "client/ui/HookList.h"
#include "client/ui/ScreenPlatform.h"
#include "client/ui/UiKit.h"
#include "platform/app/Application.h"
#include "platform/app/TestDriver.h"
#include "platform/base/Color.h"
#include "platform/base/Vector2.h"
#include "platform/random/RandomSource.h"
#include "platform/scene/Node.h"
#include "platform/store/PreferenceStore.h"
#include "platform/time/RoutineHost.h"

namespace Zarvek::Client::UI::Testing {

// Everything a screen is built from, the way the application wires it, headless: an
// application on the 720 x 1280 reference window with the game's real fonts, its test
// driver, a preference store in a fresh file of its own, a seeded random source, a routine
// host, the painted sprite set, the two shared hook lists, the kit, the strike renderer and
// the particle service. The theme getter reads `themeIndex`, so a test switches themes like
// the theme service would; Reskin then repaints in the application's order. Screens build
// straight under the canvas, as in the game.
class ScreenFixture : public ::testing::Test {
protected:
    static constexpr std::uint32_t Seed = 424242;
    // Theme table indices the tests name.
    static constexpr int Neon = 0;
    static constexpr int Royale = 2;
    static constexpr int Terracotta = 4;

    ScreenFixture();
    ~ScreenFixture() override;

    static Services::SpriteSet SpritesFor(Platform::Application& application);

    Services::Theme CurrentTheme() const {
        return Services::Themes::All().at(static_cast<std::size_t>(themeIndex));
    }
    ThemeGetter ThemeFn() const {
        return [this] { return CurrentTheme(); };
    }
    ScreenPlatform Env() { return {*prefs, app.Text(), random, host}; }

    // Selects the theme, repaints every tagged node, runs `screenStep` (a screen's own
    // ApplyTheme), then both hook lists in order, as the reskin step does.
    void Reskin(int index, const std::function<void()>& screenStep = {});
    // Resizes the window and lets a frame lay everything out.
    void Resize(int widthPx, int heightPx);
    // A store opened afresh on the same file: what a later run would read.
    Platform::PreferenceStore Reopened() const { return Platform::PreferenceStore(_prefsPath); }
    // Writes and saves a value as an earlier run would have left it, for screens that read
    // stored values when they are constructed.
    void StoreInt(std::string_view key, int value);
    void StoreFloat(std::string_view key, float value);

    std::string Text(std::string_view path) const { return driver.LabelText(path); }
    Platform::Node& Get(std::string_view path) const { return driver.Get(path); }

    int themeIndex = Neon;
    Platform::Application app;
    Platform::TestDriver driver{app};

private:
    std::filesystem::path _prefsPath;

protected:
    std::unique_ptr<Platform::PreferenceStore> prefs;
    Platform::RandomSource random{Seed};
    Platform::RoutineHost host{app.Scheduler()};
    // The painted set (painted once per test program) with the font loaded by this app.
    Services::SpriteSet sprites = SpritesFor(app);
    std::shared_ptr<HookList> reskinHooks = std::make_shared<HookList>();
    std::shared_ptr<HookList> shadowHooks = std::make_shared<HookList>();
    UiKit kit{sprites, ThemeFn(), reskinHooks, shadowHooks, host};
    Services::StrikeRenderer strike{sprites.Bar, sprites.Disc, random};
    Services::CaptureFxService fx{host, sprites.Disc, sprites.Ring, random};
};

// Colours match within float rounding of the palette arithmetic.
::testing::AssertionResult SameColor(Platform::Color actual, Platform::Color expected,
                                     float tolerance = 1e-5f);
// Points match within a hundredth of a canvas unit.
::testing::AssertionResult SamePoint(Platform::Vector2 actual, Platform::Vector2 expected,
                                     float tolerance = 0.01f);

} // namespace Zarvek::Client::UI::Testing
