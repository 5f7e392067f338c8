/*
 * Two clients play against a real server process over TLS, and the tests check both the messages
 * each player receives and what the server writes to its log. StartGame brings the pair into one
 * room, then Play sends one move and reads the resulting state from both sides. A test carries
 * that returned state forward to decide who moves next. StartGame has to come before Play, because
 * a move outside a running game is answered with an error instead of a state. The fixture gives
 * each test its own server and players, so no room carries over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "client/services/NetClient.h"
#include "tests/server/support/OnlinePlayer.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TlsServerTest.h"

namespace Zarvek::Testing {
namespace {

using Client::Services::NetClient;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

class OnlineGameTest : public TlsServerTest {
protected:
    // Declared before the players, so it is running before they exist and is destroyed after them.
    ServerProcess Server{TlsArguments()};
    OnlinePlayer Alice{Platform::TlsTrust{Certificates->CaFile()}};
    OnlinePlayer Bob{Platform::TlsTrust{Certificates->CaFile()}};

    // Alice creates a room and Bob joins it; the two start messages.
    std::pair<NetClient::Start, NetClient::Start> StartGame(std::string* code = nullptr) {
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value. The fallbacks further down keep a failed step from dereferencing
        // an empty optional.
        EXPECT_TRUE(Alice.Connect(Server.Url()));
        Alice.Net().SendCreate();
        const auto created = NetClient::Created::Read(Alice.Next("created"));
        EXPECT_TRUE(created && created->code);
        const std::string room = created && created->code ? *created->code : "";
        if (code != nullptr) {
            *code = room;
        }
        // Bob needs the room code, so his part can begin only after the "created" answer has been
        // read.
        EXPECT_TRUE(Bob.Connect(Server.Url()));
        Bob.Net().SendJoin(room);
        const auto a = NetClient::Start::Read(Alice.Next("start"));
        const auto b = NetClient::Start::Read(Bob.Next("start"));
        EXPECT_TRUE(a && b);
        return {a.value_or(NetClient::Start{}), b.value_or(NetClient::Start{})};
    }

    // mover plays (r, c); both players receive the same new state, which is returned.
    NetClient::NetState Play(OnlinePlayer& mover, int r, int c) {
        mover.Net().SendMove(r, c);
        // The state is taken from both players on each move, whoever made it, so that neither is
        // left with an older state to be compared on the next call.
        const std::string a = Alice.Next("state");
        const std::string b = Bob.Next("state");
        EXPECT_EQ(a, b) << "both players see the same state";
        const auto state = NetClient::StateMsg::Read(a);
        EXPECT_TRUE(state && state->state && state->state->board);
        return state && state->state ? *state->state : NetClient::NetState{};
    }
};

TEST_F(OnlineGameTest, TwoClientsPlayAWholeGameARematchAndALeave) {
    std::string code;
    const auto [aliceStart, bobStart] = StartGame(&code);
    EXPECT_EQ(aliceStart.you, "X");
    EXPECT_EQ(bobStart.you, "O");
    // Fatal, because the next lines dereference both optionals.
    ASSERT_TRUE(aliceStart.state && aliceStart.state->board);
    EXPECT_EQ(*aliceStart.state->board, std::vector<std::int32_t>(64, 0));
    EXPECT_EQ(aliceStart.state->cur, "X");

    // Row 4: X on 0, 1, 3, 4 and O on 5, then X on 2 can strike three ways; the client sends
    // only the cell and the server strikes the best one (2-4 extended through O: 4 points).
    const int opening[][3] = {{0, 4, 0}, {1, 4, 5}, {0, 4, 1}, {1, 0, 0}, {0, 4, 3},
                              {1, 0, 2}, {0, 4, 4}, {1, 0, 4}, {0, 4, 2}};
    NetClient::NetState state;
    for (const auto& m : opening) {
        state = Play(m[0] == 0 ? Alice : Bob, m[1], m[2]);
    }
    // A reference into state, so it describes the position after the opening only until state is
    // assigned again below.
    const std::vector<std::int32_t>& board = *state.board;
    EXPECT_EQ(state.sx, 4);
    EXPECT_EQ(state.so, 0);
    // Cells are numbered r * 8 + c, so row 4 starts at 32 and this range is columns 0 to 5. X's
    // free marks are 1; the struck cells are negative, -1 for X's three and -2 for the O in column
    // 5, which makes the 4 points.
    EXPECT_EQ(std::vector<std::int32_t>(board.begin() + 32, board.begin() + 38),
              (std::vector<std::int32_t>{1, 1, -1, -1, -1, -2}));
    EXPECT_EQ(state.cur, "O");

    // Then random legal moves by whoever is to move, to the end of the board.
    std::mt19937 random(2024);
    // The opening above already placed nine marks, five by X and four by O.
    int moves = 9;
    while (!state.over) {
        std::vector<int> empty;
        for (int i = 0; i < 64; ++i) {
            if ((*state.board)[static_cast<std::size_t>(i)] == 0) {
                empty.push_back(i);
            }
        }
        ASSERT_FALSE(empty.empty());
        // The distribution includes both ends, hence size() - 1; with an empty list that would
        // wrap around, which the assertion above rules out. The fixed seed repeats the same game
        // on a given standard library.
        const int at = empty[std::uniform_int_distribution<std::size_t>(0, empty.size() - 1)(random)];
        // Turns the cell number back into row and column: 37 becomes row 4, column 5. The mover
        // comes from the server's cur, not from strict alternation in the test.
        state = Play(state.cur == "O" ? Bob : Alice, at / 8, at % 8);
        ++moves;
        ASSERT_LE(moves, 64);
    }
    EXPECT_EQ(moves, 64);
    // Equal scores give an empty winner.
    EXPECT_EQ(state.winner, state.sx > state.so ? "X" : (state.so > state.sx ? "O" : ""));

    // One request after a finished game starts the next, sides swapped.
    Bob.Net().SendRematch();
    const auto aliceAgain = NetClient::Start::Read(Alice.Next("start"));
    const auto bobAgain = NetClient::Start::Read(Bob.Next("start"));
    ASSERT_TRUE(aliceAgain && bobAgain);
    EXPECT_EQ(aliceAgain->you, "O");
    EXPECT_EQ(bobAgain->you, "X");
    EXPECT_EQ(*bobAgain->state->board, std::vector<std::int32_t>(64, 0));
    // Bob now plays X and so has the first move; cell 7 * 8 + 7 is 63, and 1 is X's mark.
    state = Play(Bob, 7, 7);
    EXPECT_EQ((*state.board)[63], 1);

    // Bob goes away; Alice hears of it, and her connection stays usable.
    Bob.Net().Close();
    Alice.Next("left");
    EXPECT_TRUE(Bob.ClosedReasons().empty()) << "closing oneself is not reported";
    // The move is refused because no game is on, but getting an answer at all shows that the
    // connection still works.
    Alice.Net().SendMove(0, 0);
    const auto err = NetClient::Err::Read(Alice.Next("err"));
    ASSERT_TRUE(err && err->m);
    EXPECT_EQ(*err->m, "Игра не идёт");

    // Read at the end, so the log covers both games and Bob's departure.
    const std::string log = Server.Log();
    for (const char* event : {": created", ": joined, game 1 started", ": game 1 finished",
                              ": rematch, game 2 started", ": a player left", ": removed"}) {
        EXPECT_THAT(log, HasSubstr("room " + code + event));
    }
    // Messages are JSON objects with their type under the key "t", so finding that key here would
    // mean that a raw message had been logged.
    EXPECT_THAT(log, ::testing::Not(HasSubstr("\"t\""))) << "no message contents in the log";
}

TEST_F(OnlineGameTest, AnUnknownCodeIsAnsweredInRussian) {
    ASSERT_TRUE(Bob.Connect(Server.Url()));
    // This test's server has just started and nobody has created a room, so no code can match.
    Bob.Net().SendJoin("ZZZZ");
    const auto err = NetClient::Err::Read(Bob.Next("err"));
    ASSERT_TRUE(err && err->m);
    EXPECT_EQ(*err->m, "Комната не найдена");
}

TEST_F(OnlineGameTest, ADroppedServerConnectionIsReportedOnceToBothPlayers) {
    StartGame();
    Play(Alice, 3, 3);
    Server.Kill();
    const std::optional<std::string> alice = Alice.WaitClosed();
    const std::optional<std::string> bob = Bob.WaitClosed();
    ASSERT_TRUE(alice && bob);
    EXPECT_FALSE(Alice.Net().Connected());
    // The short silence gives a second report time to arrive before the reasons are counted.
    Alice.NothingFor(50ms);
    Bob.NothingFor(50ms);
    EXPECT_EQ(Alice.ClosedReasons().size(), 1u);
    EXPECT_EQ(Bob.ClosedReasons().size(), 1u);
}

} // namespace
} // namespace Zarvek::Testing
