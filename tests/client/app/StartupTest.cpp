#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/AppContext.h"
#include "client/app/Bootstrap.h"
#include "client/services/Themes.h"
#include "platform/app/Application.h"
#include "platform/scene/Node.h"
#include "platform/time/Routine.h"
#include "platform/time/RoutineHost.h"
#include "platform/time/Wait.h"
#include "tests/client/app/AppFixture.h"

namespace Zarvek::Client::App::Testing {
namespace {

// Runs of the game from nothing: the first screens, their order, theme and bloom.
using StartupTest = AppFixture;

TEST_F(StartupTest, FirstRunShowsTheOnboardingOverTheMenuItHid) {
    Launch();
    EXPECT_TRUE(IsActive("Onboard"));
    EXPECT_FALSE(IsActive("Menu"));
    EXPECT_FALSE(IsActive("Settings"));
    EXPECT_FALSE(IsActive("Game"));
    // It brought itself in front of every other screen.
    EXPECT_EQ(ScreenOrder().back(), "Onboard");
}

TEST_F(StartupTest, LaterRunsOpenOnTheMenu) {
    MarkOnboarded();
    Launch();
    EXPECT_TRUE(IsActive("Menu"));
    EXPECT_FALSE(IsActive("Onboard"));
    EXPECT_FALSE(IsActive("Game"));
}

TEST_F(StartupTest, SkippingTheOnboardingIsRememberedForTheNextRun) {
    Launch();
    Driver().Tap("Btn_Пропустить");
    EXPECT_TRUE(IsActive("Menu"));
    EXPECT_EQ(StoredInt("zarvek_onboarded"), 1);

    Launch();
    EXPECT_TRUE(IsActive("Menu"));
    EXPECT_FALSE(IsActive("Onboard"));
}

TEST_F(StartupTest, ScreensAreSiblingsOverTheBackdrop) {
    MarkOnboarded();
    Launch();
    const std::vector<std::string> expected{"Backdrop", "Menu", "Settings", "Game", "Onboard", "Lobby"};
    EXPECT_EQ(ScreenOrder(), expected);
    // The vignette stays whether or not the theme has a picture.
    EXPECT_TRUE(IsActive("Backdrop/Vignette"));
}

TEST_F(StartupTest, TheFirstFrameIsPaintedInTheStoredTheme) {
    MarkOnboarded();
    StoreInt("zarvek_theme", 3);
    Launch();
    const Services::Theme& theme = Services::Themes::All()[3];
    EXPECT_TRUE(ColorNear(App().ClearColor(), theme.Bg));
    // Full-screen panels let the backdrop through at the scrim alpha.
    EXPECT_TRUE(ColorNear(ImageColor("Menu"), theme.Bg.WithAlpha(0.6f)));
}

TEST_F(StartupTest, BloomIsSetUpWithTheGameValues) {
    Launch();
    const Platform::BloomSettings& bloom = Game().Bloom();
    EXPECT_TRUE(bloom.enabled);
    EXPECT_FLOAT_EQ(bloom.threshold, 0.85f);
    EXPECT_FLOAT_EQ(bloom.intensity, 0.6f);
    EXPECT_FLOAT_EQ(bloom.scatter, 0.6f);
}

TEST_F(StartupTest, ASecondStartUpEntryCreatesNothing) {
    Launch();
    Platform::Application& app = App();
    Platform::PreferenceStore& prefs = Runtime().Prefs();
    Platform::AudioDevice audio(Platform::AudioDeviceOptions{2, 1024, "no such device"});
    Platform::RandomSource random(1);
    const auto again = Bootstrap::Init(AppContext{app, prefs, audio, random});
    EXPECT_EQ(again.Get(), &Game());
    EXPECT_EQ(app.Canvas().GetComponentsInChildren<GameController>(true).size(), 1u);
}

// A routine that fails in its second frame.
Platform::Routine FailNextFrame() {
    co_await Platform::NextFrame();
    throw std::runtime_error("effect failed");
}

TEST_F(StartupTest, AFailingRoutineEndsWithoutStoppingTheGame) {
    MarkOnboarded();
    Launch();
    Platform::RoutineHost host(App().Scheduler());
    const auto failing = host.Start(FailNextFrame());
    ASSERT_TRUE(failing.IsRunning());

    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(Runtime().OnFrame(1.0f / 60.0f));
    }
    EXPECT_FALSE(failing.IsRunning());
    // The game goes on: a match starts from the menu.
    Driver().Tap("Btn_Два игрока");
    EXPECT_TRUE(IsActive("Game"));
}

} // namespace
} // namespace Zarvek::Client::App::Testing
