// Two whole games playing through the cluster script's balancer: the room lives on the node
// where Alice created it, Bob's connection lands on the other node, which relays him. Each
// player must see what a game on one server shows, through the result, a rematch, and lost
// connections that come back to the same game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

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

constexpr std::string_view ResultNote = "Game/Result/Card/Col/RNote";
constexpr std::string_view Again = "Game/Result/Card/Col/RBtns/Btn_Ещё раз";

std::string Relayed(std::string_view direction) {
    return "zarvek_relayed_connections{direction=\"" + std::string(direction) + "\"}";
}

class OnlineClusterTest : public OnlineFixture {
protected:
    OnlineClusterTest() : OnlineFixture(OnCluster{}) {}

    // StartMatch through the balancer, and where everyone landed: Alice's room on one node
    // (returned), Bob's connection on the other, relayed to it.
    std::size_t StartAcrossNodes() {
        Alice->OpenLobby();
        Alice->TapCreate();
        EXPECT_TRUE(WaitFor([&] { return Alice->Status() == "Ждём соперника…"; })) << Alice->Status();
        const std::vector<double> waiting = Cluster->PerNode(R"(zarvek_rooms{state="waiting"})");
        EXPECT_EQ(waiting[0] + waiting[1], 1) << "one room, on one node";
        const std::size_t home = waiting[0] == 1 ? 0 : 1;
        const std::string code = Alice->CodeLine().substr(std::string_view("Код: ").size());
        EXPECT_EQ(code.size(), 4u);

        Bob->OpenLobby();
        Bob->Join(code);
        EXPECT_TRUE(WaitFor([&] { return Alice->IsActive("Game") && Bob->IsActive("Game"); }))
            << Bob->Status();
        EXPECT_EQ(Cluster->PerNode(Relayed("out"))[1 - home], 1) << "Bob's node relays him";
        EXPECT_EQ(Cluster->PerNode(Relayed("in"))[home], 1) << "the room's node plays him";
        EXPECT_EQ(Cluster->PerNode(R"(zarvek_rooms{state="running"})")[home], 1);
        return home;
    }

    // Alternate moves, first's first, each waited for on both devices.
    bool PlayAll(OnlineDevice& first, OnlineDevice& second, const std::vector<Pos>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (!Play(i % 2 == 0 ? first : second, cells[i])) {
                ADD_FAILURE() << "move " << i;
                return false;
            }
        }
        return WaitFor([&] { return !first.Game().IsBusy() && !second.Game().IsBusy(); });
    }

    // The balancer cuts the dropped device's connection (alone on node). The other device,
    // stepped by itself first, hears its opponent is away; then the dropped one, stepped by
    // itself, shows that it reconnects; then both run until the dropped one is back in the
    // same game with its side and its turn, and the other has heard it is back.
    void DropAndComeBack(OnlineDevice& dropped, OnlineDevice& other, std::size_t node) {
        const Core::Board board = dropped.Game().State()->Board();
        const std::string side = dropped.Text("Game/Top/YouAre");
        const std::string turn = dropped.Text("Game/Top/TurnPill/TurnRow/Turn");
        const int resumed = dropped.ReceivedOfType("resumed");
        const int back = other.ReceivedOfType("back");

        ASSERT_TRUE(Cluster->DropConnections(node));
        ASSERT_TRUE(WaitOn(other, [&] { return other.OnlineNote() == "Соперник переподключается…"; }))
            << other.OnlineNote();
        ASSERT_TRUE(WaitOn(dropped, [&] { return dropped.OnlineNote() == "Переподключение…"; }))
            << dropped.OnlineNote();
        EXPECT_TRUE(dropped.IsActive("Game"));
        EXPECT_FALSE(dropped.IsActive("Result"));

        ASSERT_TRUE(WaitFor([&] {
            return dropped.OnlineNote().empty() && other.ReceivedOfType("back") == back + 1;
        })) << dropped.OnlineNote();
        EXPECT_EQ(dropped.ReceivedOfType("resumed"), resumed + 1);
        EXPECT_EQ(dropped.Game().State()->Board(), board);
        EXPECT_EQ(dropped.Text("Game/Top/YouAre"), side);
        EXPECT_EQ(dropped.Text("Game/Top/TurnPill/TurnRow/Turn"), turn);
        EXPECT_EQ(other.OnlineNote(), "");
        EXPECT_TRUE(other.IsActive("Game"));
    }
};

TEST_F(OnlineClusterTest, AWholeGameAcrossTheNodesShowsOneResultOnBothAndARematchSwapsSides) {
    const std::size_t home = StartAcrossNodes();
    EXPECT_EQ(Alice->Text("Game/Top/YouAre"), "Вы — крестики");
    EXPECT_EQ(Alice->Text("Game/Top/TurnPill/TurnRow/Turn"), "Ваш ход");
    EXPECT_EQ(Bob->Text("Game/Top/YouAre"), "Вы — нолики");
    EXPECT_EQ(Bob->Text("Game/Top/TurnPill/TurnRow/Turn"), "Ход соперника");

    const Script script = WinningScript();
    const Core::GameState expected = Simulate(script);
    const bool xWon = expected.Winner() == Player::X;
    for (std::size_t i = 0; i < script.size(); ++i) {
        ASSERT_TRUE(Play(i % 2 == 0 ? *Alice : *Bob, script[i])) << "move " << i;
    }
    ASSERT_TRUE(WaitFor([&] { return Alice->IsActive("Result") && Bob->IsActive("Result"); }));
    for (OnlineDevice* device : {Alice.get(), Bob.get()}) {
        const Core::GameState& state = *device->Game().State();
        EXPECT_EQ(state.Board(), expected.Board());
        EXPECT_EQ(state.ScoreOf(Player::X), expected.ScoreOf(Player::X));
        EXPECT_EQ(state.ScoreOf(Player::O), expected.ScoreOf(Player::O));
        EXPECT_EQ(device->ResultTitle(), xWon ? "Победили крестики!" : "Победили нолики!");
        EXPECT_NE(device->Text("RScore").find(std::to_string(expected.ScoreOf(Player::X))), std::string::npos)
            << device->Text("RScore");
        EXPECT_EQ(device->StoredInt(GameController::WinsXKey), xWon ? 1 : 0);
        EXPECT_EQ(device->StoredInt(GameController::WinsOKey), xWon ? 0 : 1);
        EXPECT_FALSE(device->IsActive(ResultNote));
    }
    EXPECT_EQ(Alice->Text("RScore"), Bob->Text("RScore"));

    // Bob, relayed, offers the rematch; Alice, at home, accepts it.
    Bob->Driver().Tap(Again);
    ASSERT_TRUE(WaitFor([&] { return Alice->IsActive(ResultNote) && Bob->IsActive(ResultNote); }));
    EXPECT_EQ(Alice->Text(ResultNote), "Соперник предлагает реванш");
    EXPECT_EQ(Bob->Text(ResultNote), "Ждём ответа соперника…");
    EXPECT_TRUE(Bob->IsActive("Result"));
    Alice->Driver().Tap(Again);
    ASSERT_TRUE(WaitFor([&] {
        return !Alice->IsActive("Result") && !Bob->IsActive("Result") &&
               Alice->Game().State()->Board() == Core::Board() &&
               Bob->Game().State()->Board() == Core::Board();
    }));
    EXPECT_EQ(Alice->Text("Game/Top/YouAre"), "Вы — нолики");
    EXPECT_EQ(Alice->Text("Game/Top/TurnPill/TurnRow/Turn"), "Ход соперника");
    EXPECT_EQ(Bob->Text("Game/Top/YouAre"), "Вы — крестики");
    EXPECT_EQ(Bob->Text("Game/Top/TurnPill/TurnRow/Turn"), "Ваш ход");
    ASSERT_TRUE(PlayAll(*Bob, *Alice, {{0, 0}, {7, 7}}));
    EXPECT_EQ(Alice->Game().State()->Board()[Pos(0, 0)], 1);
    EXPECT_EQ(Cluster->PerNode(R"(zarvek_rooms{state="running"})")[home], 1) << "the next game stays at home";
    EXPECT_EQ(Alice->ReceivedOfType("err") + Bob->ReceivedOfType("err"), 0);
}

TEST_F(OnlineClusterTest, AConnectionCutOnEitherNodeComesBackToTheSameGame) {
    const std::size_t home = StartAcrossNodes();
    ASSERT_TRUE(PlayAll(*Alice, *Bob, {{3, 3}, {4, 4}, {2, 5}}));

    // Alice, whose room is on her node, comes back through the balancer to a node.
    {
        SCOPED_TRACE("Alice, on the room's node");
        DropAndComeBack(*Alice, *Bob, home);
    }
    ASSERT_TRUE(PlayAll(*Bob, *Alice, {{5, 5}, {1, 6}}));

    // Bob, relayed by the other node: the balancer takes turns, so his new connection lands
    // on that node again, which looks his seat up and relays him to the room once more.
    {
        SCOPED_TRACE("Bob, relayed");
        DropAndComeBack(*Bob, *Alice, 1 - home);
    }
    EXPECT_EQ(Cluster->PerNode(Relayed("out"))[1 - home], 1) << "Bob came back through his node";
    EXPECT_EQ(Cluster->PerNode(Relayed("in"))[home], 1);
    EXPECT_EQ(Cluster->PerNode(R"(zarvek_cluster_lookups_total{result="elsewhere"})")[1 - home], 2)
        << "his join and his resume";
    ASSERT_TRUE(PlayAll(*Bob, *Alice, {{6, 1}, {0, 2}}));
    for (OnlineDevice* device : {Alice.get(), Bob.get()}) {
        EXPECT_EQ(device->Game().State()->Board(), Alice->Game().State()->Board());
        EXPECT_EQ(device->ReceivedOfType("away"), 1);
        EXPECT_EQ(device->ReceivedOfType("err"), 0);
        EXPECT_EQ(device->OnlineNote(), "");
    }
}

} // namespace
} // namespace Zarvek::Client::App::Testing
