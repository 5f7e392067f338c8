#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/Board.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "platform/scene/Button.h"
#include "platform/scene/Node.h"
#include "tests/client/app/OnlineFixture.h"
#include "tests/platform/net/support/TestCertificates.h"
#include "tests/server/support/ServerProcess.h"

namespace Zarvek::Client::App::Testing {
namespace {

using Core::Player;
using Core::Pos;
using namespace std::chrono_literals;

class OnlineFlowTest : public OnlineFixture {};

// Section: lobby.

TEST_F(OnlineFlowTest, CreatorSeesTheCodeAndWaitsThenBothDevicesSwitchToTheGame) {
    Alice->OpenLobby();
    EXPECT_TRUE(Alice->IsActive("Lobby"));
    EXPECT_FALSE(Alice->IsActive("Menu"));
    EXPECT_EQ(Alice->Status(), "");
    EXPECT_EQ(Alice->CodeLine(), "");

    Alice->TapCreate();
    ASSERT_TRUE(WaitFor([&] { return Alice->Status() == "Ждём соперника…"; }));
    const std::string codeLine = Alice->CodeLine();
    ASSERT_TRUE(codeLine.starts_with("Код: ")) << codeLine;
    const std::string code = codeLine.substr(std::string("Код: ").size());
    EXPECT_EQ(code.size(), 4u);

    // Typed in lower case: the field shows capitals and the server finds the room.
    std::string lower = code;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch); });
    Bob->OpenLobby();
    Bob->Join(lower);
    ASSERT_TRUE(WaitFor([&] { return Alice->IsActive("Game") && Bob->IsActive("Game"); }));

    for (OnlineDevice* device : {Alice.get(), Bob.get()}) {
        EXPECT_FALSE(device->IsActive("Lobby"));
        EXPECT_FALSE(device->IsActive("Result"));
        EXPECT_TRUE(device->IsActive("Game/Top"));
        ASSERT_NE(device->Game().State(), nullptr);
        EXPECT_EQ(device->Game().State()->Board(), Core::Board());
        EXPECT_FALSE(device->Game().IsVsAi());
    }
    // Each knows its side and whose turn it is.
    EXPECT_EQ(Alice->Text("Game/Top/YouAre"), "Вы — крестики");
    EXPECT_EQ(Alice->Text("Game/Top/TurnPill/TurnRow/Turn"), "Ваш ход");
    EXPECT_EQ(Bob->Text("Game/Top/YouAre"), "Вы — нолики");
    EXPECT_EQ(Bob->Text("Game/Top/TurnPill/TurnRow/Turn"), "Ход соперника");
    EXPECT_TRUE(Bob->IsActive("Game/Top/YouAre"));
}

TEST_F(OnlineFlowTest, AFriendsCodeJoinsByEnterAndByPastingTheCopiedLine) {
    // How the friend puts the code in: typed then Enter, or a pasted line around it.
    enum class Entry { Enter, Paste };
    for (const Entry entry : {Entry::Enter, Entry::Paste}) {
        SCOPED_TRACE(entry == Entry::Enter ? "Enter" : "paste");
        std::string code;
        Alice->OpenLobby();
        Alice->TapCreate();
        ASSERT_TRUE(WaitFor([&] { return Alice->CodeLine().starts_with("Код: "); }));
        code = Alice->CodeLine().substr(std::string_view("Код: ").size());
        Bob->OpenLobby();
        Bob->Driver().Tap("Lobby/LobbyCol/JoinRow/Input");
        for (int i = 0; i < 8; ++i) {
            Bob->Driver().Backspace();
        }
        if (entry == Entry::Enter) {
            Bob->Driver().Type(code);
            Bob->Driver().Submit();
        } else {
            Bob->Driver().Paste("Код: " + code);
            Bob->Driver().Tap("Lobby/LobbyCol/JoinRow/Btn_Войти");
        }
        ASSERT_TRUE(WaitFor([&] { return Alice->IsActive("Game") && Bob->IsActive("Game"); }));
        Alice->Driver().Tap("Game/Bottom/Btn_Меню");
        Alice->Driver().Tap("Game/Confirm/Card/CBtns/Btn_Выйти");
        ASSERT_TRUE(WaitFor([&] { return Bob->IsActive("Result"); }));
        Bob->Driver().Tap("Game/Result/Card/Col/RBtns/Btn_Меню");
    }
}

TEST_F(OnlineFlowTest, WhileARoomWaitsASecondCreateChangesNothingAndCancelClosesIt) {
    Alice->OpenLobby();
    Alice->TapCreate();
    ASSERT_TRUE(WaitFor([&] { return Alice->Status() == "Ждём соперника…"; }));
    const std::string codeLine = Alice->CodeLine();
    // The code the friend already has stays good.
    Alice->TapCreate();
    Alice->Driver().Tap("Lobby/LobbyCol/JoinRow/Btn_Войти");
    Idle();
    EXPECT_EQ(Alice->CodeLine(), codeLine);
    EXPECT_EQ(Alice->Status(), "Ждём соперника…");
    EXPECT_EQ(Alice->ReceivedOfType("created"), 1);

    // "Отмена" gives the room up: no code stays, the buttons work again, the room is gone.
    Alice->Driver().Tap("Lobby/LobbyCol/StatusRow/Btn_Отмена");
    EXPECT_EQ(Alice->CodeLine(), "");
    EXPECT_EQ(Alice->Status(), "");
    EXPECT_FALSE(Alice->IsActive("Lobby/LobbyCol/StatusRow/Btn_Отмена"));
    Bob->OpenLobby();
    Bob->Join(codeLine.substr(std::string_view("Код: ").size()));
    EXPECT_TRUE(WaitFor([&] { return Bob->Status() == "Комната не найдена"; })) << Bob->Status();
    Alice->TapCreate();
    EXPECT_TRUE(WaitFor([&] { return Alice->CodeLine().starts_with("Код: "); }));
}

TEST_F(OnlineFlowTest, AStartQueuedWhenThePlayerWentBackOpensNoGame) {
    Bob->OpenLobby();
    Bob->TapCreate();
    ASSERT_TRUE(WaitFor([&] { return Bob->Status() == "Ждём соперника…"; }));
    const std::string code = Bob->CodeLine().substr(std::string_view("Код: ").size());
    // Bob's frames stand still while Alice joins, so his "start" waits in his queue when he
    // presses "Назад" (the click is handed to the button directly: a tap would step a frame,
    // and with it the queue, first).
    Alice->OpenLobby();
    Alice->Join(code);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!Alice->IsActive("Game") && std::chrono::steady_clock::now() < deadline) {
        Alice->Driver().AdvanceFrames(1);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(Alice->IsActive("Game"));
    std::this_thread::sleep_for(100ms);
    Bob->Driver().Get("Lobby/LobbyCol/Btn_Назад").GetComponent<Platform::Button>()->OnClick().Invoke();
    Idle();
    EXPECT_TRUE(Bob->IsActive("Menu"));
    EXPECT_FALSE(Bob->IsActive("Game"));
    EXPECT_EQ(Bob->ReceivedOfType("start"), 0);
    // For Alice the opponent is simply gone.
    EXPECT_TRUE(WaitFor([&] { return Alice->IsActive("Result"); }));
    EXPECT_EQ(Alice->ResultTitle(), "Соперник вышел");
}

// An invite link's room joins at once; anything that is not a whole code stays out of the
// field, and the lobby asks for the code without connecting.
TEST_F(OnlineFlowTest, ALinksRoomJoinsAndAMalformedOneAsksForTheCode) {
    for (const char* malformed : {"", "KPRWQ", "KP!W", "Код: ABCD"}) {
        SCOPED_TRACE(malformed);
        Bob->Game().JoinLinkRoom(malformed);
        EXPECT_TRUE(WaitFor([&] { return Bob->Status() == "Введите код"; })) << Bob->Status();
        EXPECT_TRUE(Bob->IsActive("Lobby"));
        EXPECT_EQ(Bob->Game().App()->Lobby().Code(), "");
        EXPECT_FALSE(Bob->Game().Net()->Connected());
        Bob->Driver().Tap("Lobby/LobbyCol/Btn_Назад");
    }

    Alice->OpenLobby();
    Alice->TapCreate();
    ASSERT_TRUE(WaitFor([&] { return Alice->CodeLine().starts_with("Код: "); }));
    const std::string code = Alice->CodeLine().substr(std::string_view("Код: ").size());
    std::string lower = code;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch); });
    Bob->Game().JoinLinkRoom(lower);
    ASSERT_TRUE(WaitFor([&] { return Alice->IsActive("Game") && Bob->IsActive("Game"); }));
    EXPECT_EQ(Bob->Text("Game/Top/YouAre"), "Вы — нолики");
}

// What the lobby says when a join goes wrong before any game starts.
TEST_F(OnlineFlowTest, JoinProblemsShowInTheStatusLine) {
    struct Case {
        const char* typed;
        const char* status;
    };
    // "Введите код" is set without connecting; an unknown room gets the server's own text.
    const Case cases[] = {{"", "Введите код"}, {"ab", "Введите код"}, {"zzz", "Комната не найдена"}};
    Bob->OpenLobby();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Bob->Driver().Tap("Lobby/LobbyCol/JoinRow/Input");
        for (int i = 0; i < 4; ++i) {
            Bob->Driver().Backspace();
        }
        Bob->Join(c.typed);
        EXPECT_TRUE(WaitFor([&] { return Bob->Status() == c.status; })) << Bob->Status();
    }
}

TEST_F(OnlineFlowTest, ARefusedConnectionSaysTheServerIsUnreachable) {
    // A port that was just free: nothing listens there any more.
    const std::string url = Server->Url();
    Server->Kill();
    Bob = std::make_unique<OnlineDevice>("lonely", url, Certificates->CaFile());
    Bob->OpenLobby();
    Bob->TapCreate();
    // The connect routine and the closed notification both report it; whichever comes last
    // stays, and no game ever starts.
    EXPECT_TRUE(WaitFor(
        [&] { return Bob->Status() == "Сервер недоступен" || Bob->Status() == "Соединение разорвано"; }));
    Idle();
    EXPECT_TRUE(Bob->Status() == "Сервер недоступен" || Bob->Status() == "Соединение разорвано")
        << Bob->Status();
    EXPECT_TRUE(Bob->IsActive("Lobby"));
    EXPECT_FALSE(Bob->IsActive("Game"));
}

TEST_F(OnlineFlowTest, BackFromTheLobbyClosesTheRoomQuietly) {
    Alice->OpenLobby();
    Alice->TapCreate();
    ASSERT_TRUE(WaitFor([&] { return Alice->Status() == "Ждём соперника…"; }));
    Alice->Driver().Tap("Lobby/LobbyCol/Btn_Назад");
    EXPECT_TRUE(Alice->IsActive("Menu"));
    EXPECT_FALSE(Alice->IsActive("Lobby"));

    // The room went with the connection: nobody can join it.
    const std::string code =
        Alice->Text("Lobby/LobbyCol/CodeRow/CodeChip/LCode").substr(std::string("Код: ").size());
    Bob->OpenLobby();
    Bob->Join(code);
    EXPECT_TRUE(WaitFor([&] { return Bob->Status() == "Комната не найдена"; })) << Bob->Status();
    EXPECT_TRUE(Alice->IsActive("Menu"));
    EXPECT_FALSE(Alice->IsActive("Game"));
}

// Section: playing.

TEST_F(OnlineFlowTest, TapsSendOneMoveOnTheirOwnTurnOnlyAndTheServersStatesReplaceTheBoard) {
    ASSERT_TRUE(StartMatch());
    // The server answers every move it receives: a state to both players when it applies the
    // move, an error to the sender otherwise. So a device that sent nothing hears nothing.
    const auto heard = [&](const OnlineDevice& device) {
        return device.ReceivedOfType("state") + device.ReceivedOfType("err");
    };

    // Bob is O: on X's turn his tap goes nowhere.
    const int bobBefore = heard(*Bob);
    Bob->TapCell(0, 0);
    Idle();
    EXPECT_EQ(Alice->Game().State()->Board(), Core::Board());
    EXPECT_EQ(Bob->Game().State()->Board(), Core::Board());
    EXPECT_EQ(heard(*Bob), bobBefore);
    EXPECT_EQ(Bob->ReceivedOfType("err"), 0);

    // Alice's tap changes nothing by itself; the server's answer puts the piece down. The
    // server is frozen meanwhile, so its answer cannot race the check.
    Server->Pause();
    Alice->TapCell(3, 3);
    Idle(std::chrono::milliseconds(100));
    EXPECT_TRUE(Alice->Game().State()->Board().IsEmpty(Pos(3, 3)));
    Server->Resume();
    ASSERT_TRUE(WaitFor([&] { return !Bob->Game().State()->Board().IsEmpty(Pos(3, 3)); }));
    ASSERT_TRUE(WaitFor([&] { return !Alice->Game().State()->Board().IsEmpty(Pos(3, 3)); }));
    EXPECT_EQ(Alice->Game().State()->Board()[Pos(3, 3)], 1);
    EXPECT_EQ(Alice->Game().State()->Current(), Player::O);

    // Now it is O's turn: Alice's taps and a tap on the taken cell send nothing, so neither
    // hears an answer.
    const int aliceBefore = heard(*Alice);
    const int bobMid = heard(*Bob);
    Alice->TapCell(4, 4);
    Bob->TapCell(3, 3);
    Idle();
    EXPECT_EQ(heard(*Alice), aliceBefore);
    EXPECT_EQ(heard(*Bob), bobMid);
    EXPECT_EQ(Alice->ReceivedOfType("err") + Bob->ReceivedOfType("err"), 0);
    EXPECT_TRUE(Bob->Game().State()->Board().IsEmpty(Pos(4, 4)));

    ASSERT_TRUE(Play(*Bob, Pos(4, 4)));
    EXPECT_EQ(Bob->Game().State()->Board()[Pos(4, 4)], 2);
    EXPECT_EQ(Bob->Game().State()->Current(), Player::X);
    EXPECT_EQ(Alice->ReceivedOfType("err") + Bob->ReceivedOfType("err"), 0);
}

TEST_F(OnlineFlowTest, AWholeGameByTapsEndsWithTheResultCardAndTheTallyThenARematchSwapsSides) {
    const Script script = WinningScript();
    const Core::GameState expected = Simulate(script);
    const bool xWon = expected.Winner() == Player::X;
    ASSERT_TRUE(StartMatch());

    for (std::size_t i = 0; i < script.size(); ++i) {
        // Alice created the room, so she plays X in the first game.
        OnlineDevice& mover = i % 2 == 0 ? *Alice : *Bob;
        ASSERT_TRUE(Play(mover, script[i])) << "move " << i;
    }
    ASSERT_TRUE(WaitFor([&] { return Alice->IsActive("Result") && Bob->IsActive("Result"); }));

    const std::string title = xWon ? "Победили крестики!" : "Победили нолики!";
    for (OnlineDevice* device : {Alice.get(), Bob.get()}) {
        const Core::GameState& state = *device->Game().State();
        EXPECT_EQ(state.Board(), expected.Board());
        EXPECT_EQ(state.ScoreOf(Player::X), expected.ScoreOf(Player::X));
        EXPECT_EQ(state.ScoreOf(Player::O), expected.ScoreOf(Player::O));
        EXPECT_EQ(device->ResultTitle(), title);
        // Each device counts the winning side once, whichever side it played.
        EXPECT_EQ(device->StoredInt(GameController::WinsXKey), xWon ? 1 : 0);
        EXPECT_EQ(device->StoredInt(GameController::WinsOKey), xWon ? 0 : 1);
    }

    // The finished game's "Ещё раз" asks for a rematch: nothing changes until the server
    // starts the next game, in which the sides are swapped. A server that answered hello
    // takes it as an offer, which the opponent's card shows and their "Ещё раз" accepts.
    Alice->Driver().Tap("Game/Result/Card/Col/RBtns/Btn_Ещё раз");
    const auto restarted = [&] {
        return Bob->Game().State()->Board() == Core::Board() &&
               Alice->Game().State()->Board() == Core::Board();
    };
    const auto offered = [&] { return Bob->IsActive("Game/Result/Card/Col/RNote"); };
    ASSERT_TRUE(WaitFor([&] { return restarted() || offered(); }));
    if (!restarted()) {
        EXPECT_EQ(Bob->Text("Game/Result/Card/Col/RNote"), "Соперник предлагает реванш");
        ASSERT_TRUE(WaitFor([&] { return Alice->IsActive("Game/Result/Card/Col/RNote"); }));
        EXPECT_EQ(Alice->Text("Game/Result/Card/Col/RNote"), "Ждём ответа соперника…");
        EXPECT_TRUE(Alice->IsActive("Result"));
        Bob->Driver().Tap("Game/Result/Card/Col/RBtns/Btn_Ещё раз");
        ASSERT_TRUE(WaitFor(restarted));
    }
    for (OnlineDevice* device : {Alice.get(), Bob.get()}) {
        EXPECT_FALSE(device->IsActive("Result"));
        EXPECT_TRUE(device->IsActive("Game/Top"));
        EXPECT_EQ(device->Game().State()->ScoreOf(Player::X), 0);
    }
    // The sides swapped, and the HUD says so.
    EXPECT_EQ(Alice->Text("Game/Top/YouAre"), "Вы — нолики");
    EXPECT_EQ(Alice->Text("Game/Top/TurnPill/TurnRow/Turn"), "Ход соперника");
    EXPECT_EQ(Bob->Text("Game/Top/YouAre"), "Вы — крестики");
    EXPECT_EQ(Bob->Text("Game/Top/TurnPill/TurnRow/Turn"), "Ваш ход");
    Alice->TapCell(0, 0);
    Idle();
    EXPECT_TRUE(Alice->Game().State()->Board().IsEmpty(Pos(0, 0)));
    ASSERT_TRUE(Play(*Bob, Pos(0, 0)));
    EXPECT_EQ(Alice->Game().State()->Board()[Pos(0, 0)], 1);
    // The tally is untouched by the new game.
    EXPECT_EQ(Alice->StoredInt(GameController::WinsXKey) + Alice->StoredInt(GameController::WinsOKey), 1);
}

// Section: the end of an online game.

TEST_F(OnlineFlowTest, LeavingForTheMenuAsksFirstThenTheOpponentSeesTheDepartureAndGoesBackToTheLobby) {
    ASSERT_TRUE(StartMatch());
    ASSERT_TRUE(Play(*Alice, Pos(2, 2)));

    // "Меню" in a running game asks; staying keeps the game going.
    Bob->Driver().Tap("Game/Bottom/Btn_Меню");
    EXPECT_TRUE(Bob->IsActive("Game/Confirm"));
    EXPECT_TRUE(Bob->IsActive("Game"));
    Bob->Driver().Tap("Game/Confirm/Card/CBtns/Btn_Остаться");
    EXPECT_FALSE(Bob->IsActive("Game/Confirm"));
    ASSERT_TRUE(Play(*Bob, Pos(5, 2)));

    Bob->Driver().Tap("Game/Bottom/Btn_Меню");
    Bob->Driver().Tap("Game/Confirm/Card/CBtns/Btn_Выйти");
    EXPECT_TRUE(Bob->IsActive("Menu"));
    EXPECT_FALSE(Bob->IsActive("Game"));

    ASSERT_TRUE(WaitFor([&] { return Alice->IsActive("Result"); }));
    EXPECT_EQ(Alice->ResultTitle(), "Соперник вышел");
    EXPECT_EQ(Alice->Text("RScore"), "");
    EXPECT_EQ(Alice->StoredInt(GameController::WinsXKey) + Alice->StoredInt(GameController::WinsOKey), 0);

    // The one who left hears nothing more: no card, no lobby text.
    Idle();
    EXPECT_TRUE(Bob->IsActive("Menu"));
    EXPECT_FALSE(Bob->IsActive("Result"));
    EXPECT_FALSE(Bob->IsActive("Lobby"));

    // "Ещё раз" after a departure needs a new room: it opens the lobby, never a local game.
    Alice->Driver().Tap("Game/Result/Card/Col/RBtns/Btn_Ещё раз");
    EXPECT_TRUE(Alice->IsActive("Lobby"));
    EXPECT_FALSE(Alice->IsActive("Game"));
    EXPECT_EQ(Alice->Status(), "");
    EXPECT_EQ(Alice->CodeLine(), "");
}

TEST_F(OnlineFlowTest, AnOpponentLeavingAfterTheLastMoveLeavesTheResultOnTheCard) {
    const Script script = WinningScript();
    const Core::GameState expected = Simulate(script);
    ASSERT_TRUE(StartMatch());
    for (std::size_t i = 0; i < script.size(); ++i) {
        ASSERT_TRUE(Play(i % 2 == 0 ? *Alice : *Bob, script[i])) << "move " << i;
    }
    ASSERT_TRUE(WaitFor([&] { return Alice->IsActive("Result") && Bob->IsActive("Result"); }));
    const std::string title = Alice->ResultTitle();

    // A finished game's "Меню" asks nothing.
    Bob->Driver().Tap("Game/Result/Card/Col/RBtns/Btn_Меню");
    EXPECT_TRUE(Bob->IsActive("Menu"));
    ASSERT_TRUE(WaitFor([&] { return Alice->IsActive("Game/Result/Card/Col/RNote"); }));
    EXPECT_EQ(Alice->Text("Game/Result/Card/Col/RNote"), "Соперник вышел");
    EXPECT_EQ(Alice->ResultTitle(), title);
    EXPECT_EQ(Alice->Game().State()->ScoreOf(Player::X), expected.ScoreOf(Player::X));
    Alice->Driver().Tap("Game/Result/Card/Col/RBtns/Btn_Ещё раз");
    EXPECT_TRUE(Alice->IsActive("Lobby"));
}

TEST_F(OnlineFlowTest, TheServerDyingMidGameShowsTheLostConnectionOnBothDevices) {
    ASSERT_TRUE(StartMatch());
    ASSERT_TRUE(Play(*Alice, Pos(1, 1)));
    const Core::Board board = Alice->Game().State()->Board();

    Server->Kill();
    // A server that said hello is tried again until the seat it held would be gone (a
    // minute of the game's time); an older one ends the game at once. That minute is frames the
    // test steps, which a sanitizer build under load steps slower than real time: the bound is
    // wall time well above it.
    ASSERT_TRUE(WaitFor([&] { return Alice->IsActive("Result") && Bob->IsActive("Result"); }, 180s));
    for (OnlineDevice* device : {Alice.get(), Bob.get()}) {
        EXPECT_EQ(device->ResultTitle(), "Соединение потеряно");
        EXPECT_EQ(device->Game().State()->Board(), board);
        EXPECT_EQ(device->StoredInt(GameController::WinsXKey) + device->StoredInt(GameController::WinsOKey),
                  0);
    }

    // The menu from the card; the lobby opened afterwards starts clean.
    Alice->Driver().Tap("Game/Result/Card/Col/RBtns/Btn_Меню");
    EXPECT_TRUE(Alice->IsActive("Menu"));
    Alice->OpenLobby();
    EXPECT_EQ(Alice->Status(), "");
    EXPECT_EQ(Alice->CodeLine(), "");
}

TEST_F(OnlineFlowTest, TheServerDyingWhileWaitingInTheLobbySaysTheConnectionBroke) {
    Alice->OpenLobby();
    Alice->TapCreate();
    ASSERT_TRUE(WaitFor([&] { return Alice->Status() == "Ждём соперника…"; }));
    Server->Kill();
    EXPECT_TRUE(WaitFor([&] { return Alice->Status() == "Соединение разорвано"; })) << Alice->Status();
    EXPECT_TRUE(Alice->IsActive("Lobby"));
    EXPECT_FALSE(Alice->IsActive("Game"));
    // The room went with the server: its code is no longer shown, and a new try is possible.
    EXPECT_EQ(Alice->CodeLine(), "");
    EXPECT_FALSE(Alice->IsActive("Lobby/LobbyCol/StatusRow/Btn_Отмена"));
}

} // namespace
} // namespace Zarvek::Client::App::Testing
