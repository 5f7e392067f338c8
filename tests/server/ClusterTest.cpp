#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/services/NetClient.h"
#include "tests/platform/net/support/RawWsClient.h"
#include "tests/server/support/MetricsScrape.h"
#include "tests/server/support/OnlinePlayer.h"
#include "tests/server/support/RedisProcess.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TlsServerTest.h"

namespace Zarvek::Testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using namespace std::chrono_literals;

constexpr const char* Unavailable = "Сервер комнат временно недоступен, попробуйте ещё раз";

// Waits until check holds, up to timeout.
bool Eventually(const std::function<bool()>& check, std::chrono::milliseconds timeout = 10s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!check()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The lines redis-cli printed, without the empty last one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Two real nodes (A and B) on one real redis-server, players as raw WebSocket clients over
// TLS. A room lives where it was created; players who reach the other node are relayed, and
// must get exactly the texts a player on the room's own node gets.
class ClusterTest : public TlsServerTest {
protected:
    RedisProcess Redis;

    std::unique_ptr<ServerProcess> Node(const std::string& name, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"--redis", Redis.Url(),      "--node-name",
                                              name,      "--metrics-port", "0"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return std::make_unique<ServerProcess>(TlsArguments(arguments));
    }

    std::unique_ptr<ServerProcess> A = Node("node-a", {"--grace", "2"});
    std::unique_ptr<ServerProcess> B = Node("node-b", {"--grace", "2"});

    std::unique_ptr<RawWsClient> Connect(ServerProcess& node, bool hello) {
        auto client = std::make_unique<RawWsClient>(Certificates->CaFile());
        EXPECT_TRUE(client->Connect(node.Port())) << client->LastError();
        if (hello) {
            client->Send(R"({"t":"hello","v":2})");
            EXPECT_EQ(Next(*client, "hello"), (json{{"t", "hello"}, {"v", 2}, {"min", 1}}));
        }
        return client;
    }

    // The raw text of the next message, which must be of type.
    static std::string NextText(RawWsClient& client, const std::string& type) {
        const std::optional<std::string> text = client.Read();
        if (!text) {
            ADD_FAILURE() << "no \"" << type << "\" arrived: " << client.LastError();
            return "{}";
        }
        EXPECT_EQ(json::parse(*text).value("t", ""), type) << *text;
        return *text;
    }

    static std::string Create(RawWsClient& creator) {
        creator.Send(R"({"t":"create"})");
        return Next(creator, "created").value("code", "");
    }

    static void Join(RawWsClient& guest, const std::string& code) {
        guest.Send(R"({"t":"join","code":")" + code + "\"}");
    }

    // host creates a room, guest joins it, and both get their start.
    static void StartRoom(RawWsClient& host, RawWsClient& guest) {
        Join(guest, Create(host));
        Next(host, "start");
        Next(guest, "start");
    }

    // by offers a rematch and hears it back; the text the other player gets.
    static std::string OfferRematch(RawWsClient& by, RawWsClient& other) {
        by.Send(R"({"t":"rematch"})");
        NextText(by, "offer");
        return NextText(other, "offer");
    }

    static void Move(RawWsClient& mover, int r, int c) {
        mover.Send(R"({"t":"move","r":)" + std::to_string(r) + R"(,"c":)" + std::to_string(c) + "}");
    }

    // mover plays; both must get the very same text. The state it names.
    static json Play(RawWsClient& mover, RawWsClient& x, RawWsClient& o, int r, int c) {
        Move(mover, r, c);
        const std::string a = NextText(x, "state");
        const std::string b = NextText(o, "state");
        EXPECT_EQ(a, b) << "a relayed player gets the same bytes as a local one";
        return json::parse(a).value("state", json::object());
    }

    // Fills the board in order, each move by the side to move; the last state.
    static json PlayWholeGame(RawWsClient& x, RawWsClient& o) {
        json state;
        bool xToMove = true;
        for (int cell = 0; cell < 64; ++cell) {
            state = Play(xToMove ? x : o, x, o, cell / 8, cell % 8);
            xToMove = state.value("cur", "X") == "X";
        }
        return state;
    }

    std::vector<std::string> Keys(const std::string& pattern) const {
        return Lines(Redis.Cli({"KEYS", pattern}));
    }

    bool NoRoomsOrTokensLeft() const {
        return Keys("zarvek:room:*").empty() && Keys("zarvek:token:*").empty();
    }

    static std::map<std::string, double> Metrics(ServerProcess& node) {
        const std::optional<MetricsScrape::Answer> answer = MetricsScrape::Get(node.MetricsPort());
        EXPECT_TRUE(answer.has_value());
        return answer ? MetricsScrape::Samples(answer->Body) : std::map<std::string, double>{};
    }
};

TEST_F(ClusterTest, ARoomOnOneNodeIsPlayedRematchedAndResumedThroughTheOther) {
    auto alice = Connect(*A, true);
    auto bob = Connect(*B, true);
    const std::string code = Create(*alice);
    EXPECT_EQ(Lines(Redis.Cli({"GET", "zarvek:room:" + code})), std::vector<std::string>{"node-a"});
    Join(*bob, code);
    // Sent while node B still looks the code up: held, then relayed in order.
    bob->Send(R"({"t":"ping"})");
    Move(*bob, 7, 7);
    const json aliceStart = Next(*alice, "start");
    const json bobStart = Next(*bob, "start");
    EXPECT_EQ(NextText(*bob, "pong"), R"({"t":"pong"})");
    EXPECT_EQ(Next(*bob, "err").at("m"), "Сейчас ход соперника");
    EXPECT_EQ(aliceStart.at("you"), "X");
    EXPECT_EQ(bobStart.at("you"), "O");
    EXPECT_EQ(aliceStart.at("state"), bobStart.at("state"));
    EXPECT_EQ(Keys("zarvek:token:*").size(), 2u);

    const std::map<std::string, double> a = Metrics(*A);
    const std::map<std::string, double> b = Metrics(*B);
    EXPECT_EQ(a.at("zarvek_redis_up"), 1);
    EXPECT_EQ(a.at("zarvek_relayed_connections{direction=\"in\"}"), 1);
    EXPECT_EQ(b.at("zarvek_relayed_connections{direction=\"out\"}"), 1);
    EXPECT_EQ(b.at("zarvek_cluster_lookups_total{result=\"elsewhere\"}"), 1);
    EXPECT_EQ(a.at("zarvek_rooms{state=\"running\"}"), 1);
    EXPECT_EQ(b.at("zarvek_rooms{state=\"running\"}"), 0);

    const json last = PlayWholeGame(*alice, *bob);
    EXPECT_EQ(last.at("over"), true);

    bob->Send(R"({"t":"rematch"})");
    EXPECT_EQ(NextText(*bob, "offer"), R"({"t":"offer","by":"you"})");
    EXPECT_EQ(NextText(*alice, "offer"), R"({"t":"offer","by":"them"})");
    alice->Send(R"({"t":"rematch"})");
    const json again = Next(*alice, "start");
    EXPECT_EQ(again.at("you"), "O") << "sides swap";
    EXPECT_EQ(Next(*bob, "start").at("token"), bobStart.at("token"));
    Play(*bob, *bob, *alice, 3, 3);

    // Bob's link dies; he comes back through node A, where the room is.
    bob.reset();
    Next(*alice, "away");
    auto bobAgain = Connect(*A, true);
    bobAgain->Send(R"({"t":"resume","token":")" + bobStart.at("token").get<std::string>() + "\"}");
    const json resumed = Next(*bobAgain, "resumed");
    EXPECT_EQ(resumed.at("you"), "X");
    EXPECT_EQ(resumed.at("state").at("board").at(3 * 8 + 3), 1);
    Next(*alice, "back");
    Play(*alice, *bobAgain, *alice, 4, 4);

    // And Alice, at home on A, comes back through node B.
    alice.reset();
    Next(*bobAgain, "away");
    auto aliceAgain = Connect(*B, true);
    aliceAgain->Send(R"({"t":"resume","token":")" + aliceStart.at("token").get<std::string>() + "\"}");
    const json aliceResumed = Next(*aliceAgain, "resumed");
    EXPECT_EQ(aliceResumed.at("you"), "O");
    Next(*bobAgain, "back");
    Play(*bobAgain, *bobAgain, *aliceAgain, 5, 5);

    // A rotated token stays dead on every node.
    auto thief = Connect(*B, true);
    thief->Send(R"({"t":"resume","token":")" + aliceStart.at("token").get<std::string>() + "\"}");
    EXPECT_EQ(Next(*thief, "err").at("m"), "Не удалось вернуться в игру");

    aliceAgain->Send(R"({"t":"leave"})");
    Next(*bobAgain, "left");
    EXPECT_TRUE(Eventually([&] { return NoRoomsOrTokensLeft(); }));
    // Released by the room's node, the relayed player is served by its own node again.
    const std::string next = Create(*aliceAgain);
    EXPECT_EQ(Lines(Redis.Cli({"GET", "zarvek:room:" + next})), std::vector<std::string>{"node-b"});
}

TEST_F(ClusterTest, AnOldClientWithoutHelloPlaysAcrossNodes) {
    auto alice = Connect(*B, false);
    OnlinePlayer bob(Platform::TlsTrust{Certificates->CaFile()});
    const std::string code = Create(*alice);
    ASSERT_TRUE(bob.Connect(A->Url()));
    bob.Net().SendJoin(code);
    const std::string aliceStart = NextText(*alice, "start");
    EXPECT_THAT(aliceStart, Not(HasSubstr("token")));
    const auto bobStart = Client::Services::NetClient::Start::Read(bob.Next("start"));
    ASSERT_TRUE(bobStart.has_value());
    EXPECT_EQ(bobStart->you, "O");
    for (int cell = 0; cell < 5; ++cell) {
        if (cell % 2 == 0) {
            Move(*alice, cell / 8, cell % 8);
        } else {
            bob.Net().SendMove(cell / 8, cell % 8);
        }
        const std::string a = NextText(*alice, "state");
        EXPECT_EQ(bob.Next("state"), a);
        EXPECT_THAT(a, Not(HasSubstr("last"))) << "the first version's state";
    }
    bob.Net().SendMove(0, 0);
    EXPECT_EQ(json::parse(bob.Next("err")).at("m"), "Клетка занята");
    bob.Net().Close();
    EXPECT_EQ(NextText(*alice, "left"), R"({"t":"left"})");
    EXPECT_TRUE(Eventually([&] { return NoRoomsOrTokensLeft(); }));
}

TEST_F(ClusterTest, ConcurrentCreatesOnBothNodesNeverShareACode) {
    // Half of all codes belong to some other node already, so draws clash often.
    Redis.Cli({"EVAL",
               "local a = 'ABCDEFGHJKLMNPQRSTUVWXYZ' local n = 0 "
               "for i = 1, 24 do for j = 1, 24 do for k = 1, 24 do for l = 1, 12 do "
               "local code = a:sub(i,i) .. a:sub(j,j) .. a:sub(k,k) .. a:sub(2*l,2*l) "
               "redis.call('SET', 'zarvek:room:' .. code, 'elsewhere') n = n + 1 end end end end return n",
               "0"});
    constexpr int PerNode = 40;
    std::vector<std::unique_ptr<RawWsClient>> creators;
    for (int i = 0; i < PerNode; ++i) {
        creators.push_back(Connect(*A, i % 2 == 0));
        creators.push_back(Connect(*B, i % 2 == 1));
    }
    for (auto& creator : creators) {
        creator->Send(R"({"t":"create"})");
    }
    std::set<std::string> codes;
    for (std::size_t i = 0; i < creators.size(); ++i) {
        const std::string code = Next(*creators[i], "created").value("code", "");
        EXPECT_TRUE(codes.insert(code).second) << code << " handed out twice";
        const std::string owner = i % 2 == 0 ? "node-a" : "node-b";
        EXPECT_EQ(Lines(Redis.Cli({"GET", "zarvek:room:" + code})), std::vector<std::string>{owner}) << code;
    }
    EXPECT_EQ(codes.size(), creators.size());
}

TEST_F(ClusterTest, ANodeThatDiesTakesOnlyItsOwnRoomsDown) {
    // On A: a local room, and a room whose guest came through B. On B: a room whose guest came
    // through A.
    auto eve = Connect(*A, false);
    auto frank = Connect(*A, false);
    StartRoom(*eve, *frank);

    auto alice = Connect(*A, true);
    auto bob = Connect(*B, true);
    StartRoom(*alice, *bob);

    auto carol = Connect(*B, false);
    auto dave = Connect(*A, false);
    const std::string carolsRoom = Create(*carol);
    Join(*dave, carolsRoom);
    Next(*carol, "start");
    Next(*dave, "start");
    Play(*carol, *carol, *dave, 0, 0);

    B->Kill();
    // Noticed once the node's key has expired and was looked for twice.
    EXPECT_EQ(dave->Read(15s), R"({"t":"left"})") << "his room was on the dead node";
    EXPECT_EQ(Next(*alice, "away"), (json{{"t", "away"}})) << "her seat is held as for any dropped guest";
    EXPECT_EQ(Next(*alice, "left"), (json{{"t", "left"}})) << "until the grace runs out";
    Play(*eve, *eve, *frank, 2, 2);

    // Dave is free again on A; the dead node's entries expire by themselves.
    const std::string davesRoom = Create(*dave);
    EXPECT_EQ(Lines(Redis.Cli({"GET", "zarvek:room:" + davesRoom})), std::vector<std::string>{"node-a"});
    const std::vector<std::string> ttl = Lines(Redis.Cli({"TTL", "zarvek:room:" + carolsRoom}));
    ASSERT_EQ(ttl.size(), 1u);
    EXPECT_GT(std::stoi(ttl[0]), 0);
    EXPECT_LE(std::stoi(ttl[0]), 30);
}

TEST_F(ClusterTest, AStandingOfferEndsBeforeLeftWhenTheRoomsNodeDiesAsWhenTheOpponentLeaves) {
    // On A, both players local: the one whose offer stands leaves.
    auto alice = Connect(*A, true);
    auto bob = Connect(*A, true);
    StartRoom(*alice, *bob);
    EXPECT_EQ(OfferRematch(*alice, *bob), R"({"t":"offer","by":"them"})");
    alice->Send(R"({"t":"leave"})");
    const std::vector<std::string> local = {NextText(*bob, "offer_end"), NextText(*bob, "left")};

    // Two rooms on B with their guests on A: in Carol's, Carol's offer stands when B dies; in
    // Gina's, a move ended Gina's offer before.
    auto carol = Connect(*B, true);
    auto dave = Connect(*A, true);
    StartRoom(*carol, *dave);
    EXPECT_EQ(OfferRematch(*carol, *dave), R"({"t":"offer","by":"them"})");

    auto gina = Connect(*B, true);
    auto hank = Connect(*A, true);
    StartRoom(*gina, *hank);
    OfferRematch(*gina, *hank);
    Move(*gina, 0, 0);
    NextText(*hank, "offer_end");
    NextText(*hank, "state");

    B->Kill();
    std::vector<std::string> relayed;
    for (int i = 0; i < 2; ++i) {
        relayed.push_back(dave->Read(15s).value_or("nothing: " + dave->LastError()));
    }
    EXPECT_EQ(relayed, local);
    EXPECT_EQ(hank->Read(15s), R"({"t":"left"})") << "no offer stood in his room";
    hank->Send(R"({"t":"ping"})");
    EXPECT_EQ(hank->Read(), R"({"t":"pong"})") << "nothing else came before";
}

TEST_F(ClusterTest, WithoutRedisLocalRoomsPlayOnAndCrossNodeJoinsFailUntilItIsBack) {
    auto alice = Connect(*A, true);
    auto bob = Connect(*A, true);
    StartRoom(*alice, *bob);
    auto waiting = Connect(*A, true);
    const std::string code = Create(*waiting);

    Redis.Stop();
    ASSERT_TRUE(Eventually([&] { return Metrics(*B).at("zarvek_redis_up") == 0; }));
    Play(*alice, *alice, *bob, 1, 1);
    auto carol = Connect(*B, true);
    Join(*carol, code);
    EXPECT_EQ(Next(*carol, "err").at("m"), Unavailable);
    carol->Send(R"({"t":"create"})");
    EXPECT_EQ(Next(*carol, "err").at("m"), Unavailable) << "no code can be reserved";
    Play(*bob, *alice, *bob, 2, 2);

    Redis.Start();
    ASSERT_TRUE(Eventually([&] { return !Keys("zarvek:room:" + code).empty(); }))
        << "the node registers its rooms again by itself";
    EXPECT_EQ(Metrics(*A).at("zarvek_redis_up"), 1);
    EXPECT_GE(Metrics(*A).at("zarvek_redis_reconnects_total"), 1);
    ASSERT_TRUE(Eventually([&] { return Metrics(*B).at("zarvek_redis_up") == 1; }));
    Join(*carol, code);
    Next(*waiting, "start");
    Next(*carol, "start");
    Play(*waiting, *waiting, *carol, 0, 0);
    Play(*alice, *alice, *bob, 3, 3);
}

TEST_F(ClusterTest, NothingIsLeftInRedisOnceRoomsEndOrANodeStops) {
    auto alice = Connect(*A, true);
    auto bob = Connect(*B, true);
    StartRoom(*alice, *bob);
    auto lonely = Connect(*B, false);
    Create(*lonely);
    EXPECT_EQ(Keys("zarvek:room:*").size(), 2u);
    EXPECT_EQ(Keys("zarvek:token:*").size(), 2u);

    bob->Send(R"({"t":"leave"})");
    Next(*alice, "left");
    lonely.reset();
    EXPECT_TRUE(Eventually([&] { return NoRoomsOrTokensLeft(); }));

    auto carol = Connect(*B, true);
    Create(*carol);
    EXPECT_EQ(Keys("zarvek:node:*").size(), 2u);
    // The players do not answer the closing handshake, so the node waits its shutdown timeout.
    ASSERT_TRUE(B->Terminate(10s));
    EXPECT_TRUE(NoRoomsOrTokensLeft()) << "a stopping node takes its rooms out of the directory";
    EXPECT_THAT(Keys("zarvek:node:*"), ::testing::ElementsAre("zarvek:node:node-a"));
}

TEST_F(ClusterTest, EnvelopesFromRedisSpeakOnlyForTheirOwnNodesConnections) {
    auto alice = Connect(*A, true);
    auto bob = Connect(*B, true);
    StartRoom(*alice, *bob);
    // Whoever else can publish may claim to be a node, but only for connections relayed from or
    // to that node; junk is refused and counted.
    for (int id = 1; id <= 12; ++id) {
        const std::string c = std::to_string(id);
        Redis.Cli({"PUBLISH", "zarvek:node:node-b", R"({"k":"drop","n":"node-x","c":)" + c + "}"});
        Redis.Cli({"PUBLISH", "zarvek:node:node-b",
                   R"({"k":"send","n":"node-x","c":)" + c + R"(,"x":"{\"t\":\"left\"}"})"});
        Redis.Cli(
            {"PUBLISH", "zarvek:node:node-b", R"({"k":"release","n":"node-x","c":)" + c + R"(,"s":99})"});
        Redis.Cli({"PUBLISH", "zarvek:node:node-a", R"({"k":"close","n":"node-x","c":)" + c + "}"});
        Redis.Cli({"PUBLISH", "zarvek:node:node-a",
                   R"({"k":"text","n":"node-x","c":)" + c + R"(,"s":1,"x":"{\"t\":\"leave\"}"})"});
    }
    for (const char* junk :
         {"", "{", "[]", R"({"k":"drop","n":"node-a","c":-1})", R"({"k":"open","n":"a b","c":1})"}) {
        Redis.Cli({"PUBLISH", "zarvek:node:node-b", junk});
    }
    Play(*alice, *alice, *bob, 0, 0);
    Play(*bob, *alice, *bob, 1, 1);
    EXPECT_TRUE(bob->IsOpen());
    EXPECT_EQ(Metrics(*B).at("zarvek_relay_rejected_total"), 5);
    EXPECT_EQ(Metrics(*A).at("zarvek_relayed_connections{direction=\"in\"}"), 1);
}

// A Redis that wants a password, given to the node through the environment only.
TEST(ClusterPassword, ThePasswordComesFromTheEnvironmentAndIsNeverLogged) {
    TestCertificates certificates;
    RedisProcess redis({"--requirepass", "s3cret-pass"});
    ::setenv("ZARVEK_REDIS_PASSWORD", "s3cret-pass", 1);
    ServerProcess node({"--cert", certificates.ServerCertFile(), "--key", certificates.ServerKeyFile(),
                        "--redis", redis.Url(), "--metrics-port", "0"});
    ::unsetenv("ZARVEK_REDIS_PASSWORD");
    EXPECT_TRUE(Eventually([&] {
        return redis.Cli({"KEYS", "zarvek:node:*"}).find("zarvek:node:") != std::string::npos;
    }));
    RawWsClient player(certificates.CaFile());
    ASSERT_TRUE(player.Connect(node.Port()));
    player.Send(R"({"t":"create"})");
    EXPECT_EQ(Next(player, "created").value("you", ""), "X");
    EXPECT_THAT(node.Log(), Not(HasSubstr("s3cret")));
}

} // namespace
} // namespace Zarvek::Testing
