#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/platform/net/support/RawWsClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TlsServerTest.h"

namespace Zarvek::Testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// The protocol's extensions against the real server: players who said hello get sides with a
// resume token, rematch offers, strike choices, what each move struck, and their seat back
// after a dropped connection. The grace period is one second, so expiry is seen quickly.
class ServerProtocolTest : public TlsServerTest {
protected:
    ServerProcess Server{TlsArguments({"--grace", "1"})};

    std::unique_ptr<RawWsClient> Connect(bool hello = true) {
        auto client = std::make_unique<RawWsClient>(Certificates->CaFile());
        EXPECT_TRUE(client->Connect(Server.Port())) << client->LastError();
        if (hello) {
            client->Send(R"({"t":"hello","v":2})");
            EXPECT_EQ(Next(*client, "hello"), (json{{"t", "hello"}, {"v", 2}, {"min", 1}}));
        }
        return client;
    }

    static void Move(RawWsClient& mover, int r, int c, const std::string& sel = "") {
        mover.Send(R"({"t":"move","r":)" + std::to_string(r) + R"(,"c":)" + std::to_string(c) +
                   (sel.empty() ? "" : R"(,"sel":)" + sel) + "}");
    }

    // Alice creates, Bob joins; both said hello. Their start messages.
    std::pair<json, json> Start() {
        Alice->Send(R"({"t":"create"})");
        const std::string code = Next(*Alice, "created").value("code", "");
        Bob->Send(R"({"t":"join","code":")" + code + "\"}");
        return {Next(*Alice, "start"), Next(*Bob, "start")};
    }

    // A move both must see applied; the state message, as the mover's opponent got it.
    json Play(RawWsClient& mover, int r, int c, const std::string& sel = "") {
        Move(mover, r, c, sel);
        const json a = Next(*Alice, "state");
        const json b = Next(*Bob, "state");
        EXPECT_EQ(a, b);
        return b;
    }

    std::unique_ptr<RawWsClient> Alice = Connect();
    std::unique_ptr<RawWsClient> Bob = Connect();
};

TEST_F(ServerProtocolTest, SidesComeWithATokenAndARematchIsOfferedAndAccepted) {
    const auto [alice, bob] = Start();
    EXPECT_EQ(alice.at("you"), "X");
    EXPECT_EQ(bob.at("you"), "O");
    const std::string aliceToken = alice.at("token");
    EXPECT_EQ(aliceToken.size(), 32u);
    EXPECT_NE(aliceToken, bob.at("token"));

    Play(*Alice, 0, 0);
    Alice->Send(R"({"t":"rematch"})");
    EXPECT_EQ(Next(*Alice, "offer"), (json{{"t", "offer"}, {"by", "you"}}));
    EXPECT_EQ(Next(*Bob, "offer"), (json{{"t", "offer"}, {"by", "them"}}));
    Bob->Send(R"({"t":"rematch"})");
    const json again = Next(*Alice, "start");
    EXPECT_EQ(again.at("you"), "O") << "sides swap";
    EXPECT_EQ(again.at("token"), aliceToken) << "a rematch keeps the token";
    EXPECT_EQ(Next(*Bob, "start").at("you"), "X");
    EXPECT_EQ(again.at("state").at("board"), json(std::vector<int>(64, 0)));
}

TEST_F(ServerProtocolTest, AnOfferLapsesWithAMoveAndWhenAPlayerLeaves) {
    Start();
    Bob->Send(R"({"t":"rematch"})");
    Next(*Bob, "offer");
    Next(*Alice, "offer");
    Move(*Alice, 3, 3);
    for (RawWsClient* player : {Alice.get(), Bob.get()}) {
        Next(*player, "offer_end");
        Next(*player, "state");
    }
    // A stale tap after the move is a new offer, never a restart of the running game.
    Alice->Send(R"({"t":"rematch"})");
    EXPECT_EQ(Next(*Alice, "offer").at("by"), "you");
    EXPECT_EQ(Next(*Bob, "offer").at("by"), "them");
    Alice->Send(R"({"t":"leave"})");
    Next(*Bob, "offer_end");
    Next(*Bob, "left");
    Alice->Send(R"({"t":"create"})");
    Next(*Alice, "created");
}

TEST_F(ServerProtocolTest, AChoiceIsAppliedAndAChoiceTheRulesDoNotOfferIsRefused) {
    Start();
    const int opening[][3] = {{0, 4, 0}, {1, 4, 5}, {0, 4, 1}, {1, 0, 0},
                              {0, 4, 3}, {1, 0, 2}, {0, 4, 4}, {1, 0, 4}};
    for (const auto& m : opening) {
        Play(m[0] == 0 ? *Alice : *Bob, m[1], m[2]);
    }
    Move(*Alice, 4, 2, R"([{"a":0,"r0":4,"c0":1,"r1":4,"c1":4}])");
    EXPECT_EQ(Next(*Alice, "err").value("m", ""), "Недопустимый выбор удара");
    EXPECT_FALSE(Bob->Read(50ms)) << "nothing was played";
    // The bare strike 1-3 instead of the 4-point extension the server would pick.
    const json state = Play(*Alice, 4, 2, R"([{"a":0,"r0":4,"c0":1,"r1":4,"c1":3}])");
    const json& board = state.at("state").at("board");
    EXPECT_EQ(std::vector<int>(board.begin() + 32, board.begin() + 38),
              (std::vector<int>{1, -1, -1, -1, 1, 2}));
    EXPECT_EQ(state.at("state").at("sx"), 1);
    EXPECT_EQ(state.at("last"), (json{{"r", 4}, {"c", 2}, {"p", "X"}}));
    EXPECT_EQ(state.at("caps"), json::parse(R"([{"a":0,"cells":[[4,1],[4,2],[4,3]],"pts":1}])"));
    EXPECT_EQ(state.at("combo"), false);
}

TEST_F(ServerProtocolTest, ADroppedPlayerResumesWithTheStateIntactAndExpiresAfterTheGrace) {
    const auto [alice, bob] = Start();
    Play(*Alice, 2, 2);
    Play(*Bob, 5, 5);
    Alice.reset(); // the socket simply goes, as on a network switch
    Next(*Bob, "away");

    auto back = Connect();
    back->Send(R"({"t":"resume","token":")" + alice.at("token").get<std::string>() + "\"}");
    const json resumed = Next(*back, "resumed");
    EXPECT_EQ(resumed.at("you"), "X");
    EXPECT_EQ(resumed.at("state").at("board").at(2 * 8 + 2), 1);
    EXPECT_EQ(resumed.at("state").at("board").at(5 * 8 + 5), 2);
    EXPECT_EQ(resumed.at("state").at("cur"), "X");
    const std::string rotated = resumed.at("token");
    EXPECT_NE(rotated, alice.at("token"));
    Next(*Bob, "back");
    Alice = std::move(back);
    Play(*Alice, 6, 6);

    // The old token is dead, and a stranger trying it disturbs nobody.
    auto stranger = Connect();
    stranger->Send(R"({"t":"resume","token":")" + alice.at("token").get<std::string>() + "\"}");
    EXPECT_EQ(Next(*stranger, "err").value("m", ""), "Не удалось вернуться в игру");
    EXPECT_FALSE(Bob->Read(50ms));
    Play(*Bob, 7, 7);

    // Gone for longer than the grace: Bob is told Alice left, and her token no longer works.
    Alice.reset();
    Next(*Bob, "away");
    Next(*Bob, "left");
    auto late = Connect();
    late->Send(R"({"t":"resume","token":")" + rotated + "\"}");
    EXPECT_EQ(Next(*late, "err").value("m", ""), "Не удалось вернуться в игру");
    EXPECT_THAT(Server.Log(), ::testing::Not(HasSubstr(rotated))) << "tokens are never logged";
}

TEST_F(ServerProtocolTest, ATokenTakesOverASeatWhoseOldConnectionSeemsAlive) {
    const auto [alice, bob] = Start();
    auto fresh = Connect();
    fresh->Send(R"({"t":"resume","token":")" + alice.at("token").get<std::string>() + "\"}");
    Next(*fresh, "resumed");
    EXPECT_TRUE(Alice->WaitClosed()) << "the old connection is closed";
    EXPECT_FALSE(Bob->Read(50ms)) << "Bob never saw Alice away";
    Alice = std::move(fresh);
    Play(*Alice, 0, 0);
}

TEST_F(ServerProtocolTest, APingIsAnsweredAndAnOutdatedGameIsToldToUpdate) {
    Alice->Send(R"({"t":"ping"})");
    Next(*Alice, "pong");
    auto old = Connect(false);
    old->Send(R"({"t":"hello","v":0})");
    EXPECT_EQ(Next(*old, "err").value("m", ""), "Обновите игру");
}

} // namespace
} // namespace Zarvek::Testing
