// The keyboard (and a phone's Back key) on every screen of the whole game, headless: Back
// goes back one screen as that screen's back or menu button would, Enter presses its main
// button, and the lobby's code field keeps its own keys.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Pos.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Node.h"
#include "tests/client/app/AppFixture.h"

namespace Zarvek::Client::App::Testing {
namespace {

enum class Key { Back, Enter };

// One screen reached from the menu, a key pressed on it, and what must show afterwards.
struct KeyCase {
    const char* name;
    // Naming the class inside the parameter type also declares it, since KeysTest is defined only
    // further down.
    std::function<void(class KeysTest&)> reach;
    Key key;
    // Node names or paths, looked up through IsActive.
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

// The helpers are public because the lambdas in the case table call them from outside the class;
// TapOn is there for the same reason, as Driver is protected in the fixture.
class KeysTest : public AppFixture, public ::testing::WithParamInterface<KeyCase> {
public:
    void TapOn(const char* name) { Driver().Tap(name); }

    void Press(Key key) {
        if (key == Key::Back) {
            Driver().Back();
        } else {
            Driver().Submit();
        }
        // Gives the screen change time to play out before anything is checked.
        Driver().AdvanceSeconds(0.3f);
    }

    // Leaves a match under way with one move by each side.
    void OpenMatch() {
        Driver().Tap("Btn_Два игрока");
        PlayCells({{3, 3}, {4, 4}});
    }

    // A two-player match played to its end in row-major order, choosing the first plate.
    void FinishMatch() {
        Driver().Tap("Btn_Два игрока");
        // Each pass is one tap, on a cell or on a plate. Even a choice after each of the 64 cells
        // would take 128 passes, so 200 only stops a match that never ends.
        for (int guard = 0; guard < 200 && !Game().State()->IsOver(); ++guard) {
            if (Game().IsChoosing()) {
                Driver().Tap("Plate");
            } else {
                // Taking the first empty cell relies on the loop condition: a match that is not
                // over must still have one.
                const Core::Pos at = *Game().State()->Board().EmptyCells().begin();
                Driver().Tap("Cell_" + std::to_string(at.R) + "_" + std::to_string(at.C));
            }
            Settle();
        }
        Driver().AdvanceSeconds(0.5f);
        ASSERT_TRUE(IsActive("Result"));
    }

    // The first side gets (1,0), (1,1), (1,3) on row 1 and (0,2), (2,2), (3,2) on column 2, so
    // (1,2) completes a run of four on both at once. The other side's cells on rows 7 and 5 are
    // two columns apart and form no run. Twelve moves are played, so the thirteenth tap is the
    // first side's again.
    void OpenChoice() {
        Driver().Tap("Btn_Два игрока");
        PlayCells(
            {{1, 0}, {7, 0}, {1, 1}, {7, 2}, {1, 3}, {7, 4}, {0, 2}, {7, 6}, {2, 2}, {5, 0}, {3, 2}, {5, 2}});
        Driver().Tap("Cell_1_2");
        ASSERT_TRUE(Game().IsChoosing());
    }

protected:
    void SetUp() override {
        // The preference must be on file before Launch, or the game would open on the onboarding
        // instead of the menu.
        MarkOnboarded();
        Launch();
        Driver().AdvanceSeconds(0.3f);
    }
};

TEST_P(KeysTest, TheKeyActsOnTheScreenInFront) {
    const KeyCase& c = GetParam();
    c.reach(*this);
    // A fatal failure inside reach only leaves the helper it happened in, so it is checked here
    // before a key is pressed on the wrong screen.
    ASSERT_FALSE(HasFatalFailure());
    Press(c.key);
    for (const char* name : c.shown) {
        EXPECT_TRUE(IsActive(name)) << name;
    }
    for (const char* name : c.hidden) {
        EXPECT_FALSE(IsActive(name)) << name;
    }
}

// Each case starts at the menu, where SetUp leaves the game, so an empty lambda means the key is
// pressed there. The case name becomes part of the test name, so it must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Screens, KeysTest,
    ::testing::Values(
        KeyCase{
            "BackAtTheMenuStaysThere", [](KeysTest&) {}, Key::Back, {"Menu"}, {"Game", "Settings", "Lobby"}},
        KeyCase{
            "BackFromTheSettings", [](KeysTest& t) { t.TapOn("Gear"); }, Key::Back, {"Menu"}, {"Settings"}},
        KeyCase{
            "BackFromTheOnboarding", [](KeysTest& t) { t.TapOn("Help"); }, Key::Back, {"Menu"}, {"Onboard"}},
        KeyCase{"BackFromTheLobby",
                [](KeysTest& t) { t.TapOn("Btn_Игра по сети"); },
                Key::Back,
                {"Menu"},
                {"Lobby"}},
        KeyCase{"BackFromAMatch", [](KeysTest& t) { t.OpenMatch(); }, Key::Back, {"Menu"}, {"Game"}},
        KeyCase{"BackWhileChoosing", [](KeysTest& t) { t.OpenChoice(); }, Key::Back, {"Menu"}, {"Game"}},
        KeyCase{"BackFromTheResult", [](KeysTest& t) { t.FinishMatch(); }, Key::Back, {"Menu"}, {"Game"}},
        KeyCase{"EnterOnTheResultPlaysAgain",
                [](KeysTest& t) { t.FinishMatch(); },
                Key::Enter,
                {"Game", "Game/Top", "Game/Bottom"},
                {"Result", "Menu"}},
        KeyCase{"EnterMidMatchDoesNothing",
                [](KeysTest& t) { t.OpenMatch(); },
                Key::Enter,
                {"Game", "Game/Bottom"},
                {"Menu", "Result"}},
        KeyCase{"EnterAtTheMenuDoesNothing", [](KeysTest&) {}, Key::Enter, {"Menu"}, {"Game", "Settings"}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(KeysTest, EnterPagesTheOnboardingAndFinishesItOnTheLastStep) {
    Driver().Tap("Help");
    // Four presses move from the first step to the fifth with the onboarding still open; the fifth
    // press, after the loop, closes it.
    for (int step = 1; step < 5; ++step) {
        Press(Key::Enter);
        EXPECT_TRUE(IsActive("Onboard")) << "step " << step;
    }
    // The button's node keeps its name on the last step while its label changes, so the path still
    // finds it.
    EXPECT_EQ(Driver().LabelText("Onboard/OBtns/Btn_Далее/Label"), "Поехали!");
    Press(Key::Enter);
    EXPECT_FALSE(IsActive("Onboard"));
    EXPECT_TRUE(IsActive("Menu"));
    EXPECT_EQ(StoredInt("zarvek_onboarded"), 1);
}

TEST_F(KeysTest, EnterOnTheResultStartsANewMatchOnAnEmptyBoard) {
    FinishMatch();
    Press(Key::Enter);
    // Stops the test before the state is dereferenced below.
    ASSERT_NE(Game().State(), nullptr);
    EXPECT_FALSE(Game().State()->IsOver());
    int empty = 0;
    for ([[maybe_unused]] const Core::Pos p : Game().State()->Board().EmptyCells()) {
        ++empty;
    }
    // The full 8 by 8 board, so no cell of the finished match is left over.
    EXPECT_EQ(empty, 64);
}

// The code field keeps Backspace, and Back from inside it still leaves the lobby.
TEST_F(KeysTest, TheLobbysCodeFieldKeepsBackspaceAndBackStillLeaves) {
    Driver().Tap("Btn_Игра по сети");
    // The tap puts the focus in the field, so the typed text and the Backspace go there.
    Driver().Tap("Lobby/LobbyCol/JoinRow/Input");
    Driver().Type("Q7");
    Driver().Backspace();
    const auto* field = Driver().Get("Lobby/LobbyCol/JoinRow/Input").GetComponent<Platform::InputField>();
    EXPECT_EQ(field->Text(), "Q");
    // Backspace took one character, "Q7" to "Q", and was not treated as Back.
    EXPECT_TRUE(IsActive("Lobby"));
    Press(Key::Back);
    EXPECT_FALSE(IsActive("Lobby"));
    EXPECT_TRUE(IsActive("Menu"));
}

} // namespace
} // namespace Zarvek::Client::App::Testing
