// What an unchanged screen costs to show: once a screen has settled, the game's frames must
// report that the picture did not change, so the window host neither draws nor presents
// them. A screen that moves something by a hair every frame (a pulse left running, a
// layout that never settles, a label rewritten with its own text that reshapes) would keep
// the renderer busy for nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/client/app/AppFixture.h"

namespace Zarvek::Client::App::Testing {
namespace {

enum class Screen { Menu, Onboarding, Lobby, GameAfterAMove };

struct IdleCase {
    std::string name;
    Screen screen;
};

void PrintTo(const IdleCase& c, std::ostream* os) {
    *os << c.name;
}

class IdleFrameTest : public AppFixture, public ::testing::WithParamInterface<IdleCase> {
protected:
    // Frames of the next `seconds` whose picture changed.
    int ChangedFrames(float seconds) {
        int changed = 0;
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int i = 0; i < frames; ++i) {
            Driver().AdvanceFrames(1);
            changed += Runtime().FrameChanged() ? 1 : 0;
        }
        return changed;
    }
};

TEST_P(IdleFrameTest, ASettledScreenReportsNoChangeUntilSomethingHappens) {
    const Screen screen = GetParam().screen;
    if (screen != Screen::Onboarding) {
        MarkOnboarded();
    }
    Launch(405, 720);
    if (screen == Screen::Lobby) {
        Driver().Tap("Btn_Игра по сети");
    } else if (screen == Screen::GameAfterAMove) {
        Driver().Tap("Btn_Два игрока");
        PlayCell(3, 3);
    }
    Driver().AdvanceSeconds(2.0f);

    EXPECT_EQ(ChangedFrames(2.0f), 0);

    // A resize is something happening: the next frame shows the new layout, and the one
    // after it is still again.
    Driver().Resize(720, 405);
    EXPECT_TRUE(Runtime().FrameChanged());
    Driver().AdvanceSeconds(1.0f);
    EXPECT_EQ(ChangedFrames(1.0f), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, IdleFrameTest,
                         ::testing::Values(IdleCase{"Menu", Screen::Menu},
                                           IdleCase{"Onboarding", Screen::Onboarding},
                                           IdleCase{"Lobby", Screen::Lobby},
                                           IdleCase{"GameAfterAMove", Screen::GameAfterAMove}),
                         [](const auto& info) { return info.param.name; });

// The settings screen replays its effect preview every 1.6 s: the frames of a replay
// change, and between replays the screen is still.
TEST_F(IdleFrameTest, TheSettingsScreenIsStillBetweenItsEffectPreviews) {
    MarkOnboarded();
    Launch(405, 720);
    Driver().Tap("Gear");
    Driver().AdvanceSeconds(1.0f);

    int changed = 0;
    int longestStill = 0;
    int still = 0;
    for (int i = 0; i < 4 * 96; ++i) {
        Driver().AdvanceFrames(1);
        if (Runtime().FrameChanged()) {
            ++changed;
            still = 0;
        } else {
            longestStill = std::max(longestStill, ++still);
        }
    }
    EXPECT_GT(changed, 0) << "the preview replays";
    EXPECT_GE(longestStill, 30) << "half a second of stillness between replays";
}

} // namespace
} // namespace Zarvek::Client::App::Testing
