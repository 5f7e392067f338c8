// Online play with a server that speaks the newer protocol: moves played through the
// choreography from the server's report, the strike choice sent and applied, rematch offers,
// and a connection that goes silent or drops coming back with the seat, or not in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/AxisCapture.h"
#include "core/AxisSelection.h"
#include "core/Board.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "tests/client/app/OnlineFixture.h"

namespace Zarvek::Client::App::Testing {
namespace {

using Core::Player;
using Core::Pos;
using namespace std::chrono_literals;

class OnlinePlayTest : public OnlineFixture {
protected:
    explicit OnlinePlayTest(const std::vector<std::string>& serverOptions = {})
        : OnlineFixture(serverOptions) {}

    // Alternate moves, X (Alice) first, each waited for on both devices.
    bool PlayAll(const std::vector<Pos>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (!Play(i % 2 == 0 ? *Alice : *Bob, cells[i])) {
                return false;
            }
        }
        return true;
    }

    // Waits until neither device plays a move out any more.
    bool Settled() {
        return WaitFor([&] { return !Alice->Game().IsBusy() && !Bob->Game().IsBusy(); });
    }
};

TEST_F(OnlinePlayTest, EachAcceptedMovePlaysThroughTheChoreographyOnBothDevicesAndLaterStatesWaitTheirTurn) {
    ASSERT_TRUE(StartMatch());
    ASSERT_TRUE(PlayAll({{0, 0}, {7, 0}, {0, 1}, {7, 2}}));
    ASSERT_TRUE(Settled());
    for (OnlineDevice* device : {Alice.get(), Bob.get()}) {
        EXPECT_TRUE(device->Game().StruckLines().empty());
    }

    // Alice strikes row 0. Her device stands still while Bob's plays the strike out and he
    // answers, so both states reach her at once: the second must wait for the first to
    // finish playing.
    Alice->TapCell(0, 2);
    ASSERT_TRUE(WaitOn(*Bob, [&] { return Bob->Game().StruckLines().size() == 1; }));
    EXPECT_TRUE(Bob->Game().IsBusy()) << "the strike is being played out";
    ASSERT_TRUE(WaitOn(*Bob, [&] { return !Bob->Game().IsBusy(); }));
    Bob->TapCell(5, 5);
    ASSERT_TRUE(WaitOn(*Bob, [&] { return !Bob->Game().State()->Board().IsEmpty(Pos(5, 5)); }));
    std::this_thread::sleep_for(100ms);

    Alice->Driver().AdvanceFrames(1);
    ASSERT_TRUE(Alice->Game().IsBusy());
    EXPECT_EQ(Alice->Game().State()->Board()[Pos(0, 2)], -1);
    EXPECT_TRUE(Alice->Game().State()->Board().IsEmpty(Pos(5, 5))) << "Bob's move waits for the strike";
    ASSERT_TRUE(WaitOn(*Alice, [&] { return !Alice->Game().State()->Board().IsEmpty(Pos(5, 5)); }));

    ASSERT_TRUE(Settled());
    for (OnlineDevice* device : {Alice.get(), Bob.get()}) {
        const auto& lines = device->Game().StruckLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].cells, (std::vector<Pos>{{0, 0}, {0, 1}, {0, 2}}));
        EXPECT_GT(device->Game().DrawnLineCount(), 0u);
        EXPECT_EQ(device->Game().State()->ScoreOf(Player::X), 1);
        EXPECT_EQ(device->Game().State()->Board(), Alice->Game().State()->Board());
    }
}

TEST_F(OnlinePlayTest, TheStrikeTheMoverChoosesIsSentAndTheServerAppliesIt) {
    ASSERT_TRUE(StartMatch());
    // Row 0 gets a run of four around (0,2), which strikes two ways; column 2 a plain triple.
    const std::vector<Pos> setup{{0, 0}, {7, 0}, {0, 1}, {7, 2}, {0, 3},
                                 {7, 4}, {1, 2}, {7, 6}, {2, 2}, {5, 0}};
    ASSERT_TRUE(PlayAll(setup));
    ASSERT_TRUE(Settled());

    Core::GameState expected = Alice->Game().State()->Clone();
    const Pos at(0, 2);
    const Core::AxisCaptureList caps = expected.Preview(at);
    const auto asked =
        std::find_if(caps.begin(), caps.end(), [](const Core::AxisCapture& c) { return c.NeedsChoice(); });
    ASSERT_NE(asked, caps.end());
    const auto options = asked->Options();
    ASSERT_EQ(options.size(), 2u);
    // Not the way the server would strike on its own.
    const int pick = options[0] == asked->Best() ? 1 : 0;
    Core::AxisSelection selection;
    selection.Set(asked->Axis(), options[static_cast<std::size_t>(pick)]);
    expected.Play(at, selection);

    ASSERT_TRUE(PlayPicking(*Alice, at, {pick}));
    ASSERT_TRUE(Settled());
    for (OnlineDevice* device : {Alice.get(), Bob.get()}) {
        EXPECT_EQ(device->Game().State()->Board(), expected.Board());
        EXPECT_EQ(device->Game().State()->ScoreOf(Player::X), expected.ScoreOf(Player::X));
        EXPECT_EQ(device->Game().StruckLines().size(), 2u);
    }
    EXPECT_EQ(Alice->ReceivedOfType("err"), 0);
}

TEST_F(OnlinePlayTest, ARematchIsOfferedAndWaitsAMoveEndsTheOfferAndAcceptingStartsTheNextGame) {
    ASSERT_TRUE(StartMatch());
    ASSERT_TRUE(PlayAll({{3, 3}}));
    ASSERT_TRUE(Settled());

    Alice->Driver().Tap("Game/Bottom/Btn_Заново");
    ASSERT_TRUE(WaitFor([&] {
        return Bob->OnlineNote() == "Соперник предлагает реванш" &&
               Alice->OnlineNote() == "Ждём ответа соперника…";
    })) << Bob->OnlineNote()
        << " / " << Alice->OnlineNote();
    EXPECT_FALSE(Alice->Game().State()->Board().IsEmpty(Pos(3, 3))) << "an offer alone changes nothing";

    // A move ends the offer: a later tap cannot wipe the game.
    ASSERT_TRUE(Play(*Bob, Pos(4, 4)));
    ASSERT_TRUE(WaitFor([&] { return Alice->OnlineNote().empty() && Bob->OnlineNote().empty(); }));
    Bob->Driver().Tap("Game/Bottom/Btn_Заново");
    ASSERT_TRUE(WaitFor([&] { return Alice->OnlineNote() == "Соперник предлагает реванш"; }));
    EXPECT_FALSE(Bob->Game().State()->Board().IsEmpty(Pos(4, 4)));

    // Accepted: the next game, sides swapped, and no offer left.
    Alice->Driver().Tap("Game/Bottom/Btn_Заново");
    ASSERT_TRUE(WaitFor([&] {
        return Alice->Game().State()->Board() == Core::Board() &&
               Bob->Game().State()->Board() == Core::Board();
    }));
    EXPECT_EQ(Alice->Text("Game/Top/YouAre"), "Вы — нолики");
    EXPECT_EQ(Alice->OnlineNote(), "");
    EXPECT_EQ(Bob->OnlineNote(), "");
}

TEST_F(OnlinePlayTest, ASilentConnectionIsNoticedAndTheSeatComesBackWithTheGame) {
    ASSERT_TRUE(StartMatch());
    ASSERT_TRUE(PlayAll({{3, 3}, {4, 4}}));
    ASSERT_TRUE(Settled());
    const Core::Board board = Alice->Game().State()->Board();

    // The server goes quiet without closing anything; only Alice's device runs on, long
    // enough for its heartbeat to give the connection up.
    Server->Pause();
    ASSERT_TRUE(WaitOn(
        *Alice, [&] { return Alice->OnlineNote() == "Переподключение…"; }, 20s));
    EXPECT_TRUE(Alice->IsActive("Game"));
    EXPECT_FALSE(Alice->IsActive("Result"));
    // A tap meanwhile goes nowhere.
    Alice->TapCell(6, 6);
    Server->Resume();

    ASSERT_TRUE(WaitFor([&] { return Alice->OnlineNote().empty(); }, 20s)) << Alice->OnlineNote();
    EXPECT_EQ(Alice->Game().State()->Board(), board);
    EXPECT_EQ(Alice->Text("Game/Top/YouAre"), "Вы — крестики");
    EXPECT_EQ(Alice->Text("Game/Top/TurnPill/TurnRow/Turn"), "Ваш ход");
    EXPECT_EQ(Alice->ReceivedOfType("resumed"), 1);
    // Bob was told the opponent was away and is back, and the game goes on.
    ASSERT_TRUE(WaitFor([&] { return Bob->ReceivedOfType("back") == 1; }));
    EXPECT_EQ(Bob->ReceivedOfType("away"), 1);
    EXPECT_EQ(Bob->OnlineNote(), "");
    ASSERT_TRUE(Play(*Alice, Pos(6, 6)));
    ASSERT_TRUE(Play(*Bob, Pos(1, 1)));
}

class ShortGraceTest : public OnlinePlayTest {
protected:
    ShortGraceTest() : OnlinePlayTest({"--grace", "1"}) {}
};

TEST_F(ShortGraceTest, ASeatNotResumedWithinTheGraceIsLostForBoth) {
    ASSERT_TRUE(StartMatch());
    ASSERT_TRUE(PlayAll({{3, 3}}));
    ASSERT_TRUE(Settled());

    Server->Pause();
    ASSERT_TRUE(WaitOn(
        *Alice, [&] { return Alice->OnlineNote() == "Переподключение…"; }, 20s));
    Server->Resume();
    // Alice's device stands still past the grace; Bob sees her away, then gone.
    ASSERT_TRUE(WaitOn(
        *Bob, [&] { return Bob->ReceivedOfType("away") == 1; }, 10s));
    EXPECT_EQ(Bob->OnlineNote(), "Соперник переподключается…");
    EXPECT_TRUE(Bob->IsActive("Game/Top"));
    ASSERT_TRUE(WaitOn(
        *Bob, [&] { return Bob->IsActive("Result"); }, 10s));
    EXPECT_EQ(Bob->ResultTitle(), "Соперник вышел");
    // Her try comes too late and is refused.
    ASSERT_TRUE(WaitOn(
        *Alice, [&] { return Alice->IsActive("Result"); }, 20s));
    EXPECT_EQ(Alice->ResultTitle(), "Соединение потеряно");
    Alice->Driver().Tap("Game/Result/Card/Col/RBtns/Btn_Ещё раз");
    EXPECT_TRUE(Alice->IsActive("Lobby"));
}

} // namespace
} // namespace Zarvek::Client::App::Testing
