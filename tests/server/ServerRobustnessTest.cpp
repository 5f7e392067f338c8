#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <nlohmann/json.hpp>

#include "tests/platform/net/support/RawWsClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TlsServerTest.h"

namespace Zarvek::Testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;
using namespace std::string_literals;

// The server against clients that misbehave: each case runs beside a healthy room that keeps
// playing, and checks that room lost nothing.
class ServerRobustnessTest : public TlsServerTest {
protected:
    std::unique_ptr<RawWsClient> Connect(const ServerProcess& server) {
        auto client = std::make_unique<RawWsClient>(Certificates->CaFile());
        EXPECT_TRUE(client->Connect(server.Port())) << client->LastError();
        return client;
    }

    // A room of two raw clients, X and O, that plays legal moves on demand.
    struct HealthyRoom {
        std::unique_ptr<RawWsClient> X;
        std::unique_ptr<RawWsClient> O;
        std::vector<int> Board = std::vector<int>(64, 0);
        bool XToMove = true;
        int Moves = 0;
    };

    HealthyRoom OpenRoom(const ServerProcess& server) {
        HealthyRoom room;
        room.X = Connect(server);
        room.O = Connect(server);
        room.X->Send(R"({"t":"create"})");
        const std::string code = Next(*room.X, "created").value("code", "");
        room.O->Send(R"({"t":"join","code":")" + code + "\"}");
        Next(*room.X, "start");
        Next(*room.O, "start");
        return room;
    }

    // The next legal move in the healthy room; both players must see it applied.
    void PlayOn(HealthyRoom& room) {
        int at = 0;
        while (room.Board[static_cast<std::size_t>(at)] != 0) {
            ++at;
        }
        RawWsClient& mover = room.XToMove ? *room.X : *room.O;
        ASSERT_TRUE(mover.Send(R"({"t":"move","r":)" + std::to_string(at / 8) + R"(,"c":)" +
                               std::to_string(at % 8) + "}"));
        const json x = Next(*room.X, "state");
        const json o = Next(*room.O, "state");
        ASSERT_EQ(x, o);
        room.Board = x.at("state").at("board").get<std::vector<int>>();
        ASSERT_NE(room.Board[static_cast<std::size_t>(at)], 0);
        room.XToMove = !room.XToMove;
        ++room.Moves;
    }
};

TEST_F(ServerRobustnessTest, MalformedMessagesAreAnsweredAndTheConnectionLivesOn) {
    ServerProcess server(TlsArguments());
    HealthyRoom room = OpenRoom(server);
    auto rogue = Connect(server);
    const std::vector<std::string> garbage = {"not json at all",
                                              "{",
                                              "[]",
                                              "\"move\"",
                                              "null",
                                              R"({"t":7})",
                                              R"({"t":"move","r":"1","c":2})",
                                              R"({"t":"move","r":1.5,"c":2})",
                                              R"({"t":"join","code":42})",
                                              std::string(1000, '{')};
    for (const std::string& text : garbage) {
        ASSERT_TRUE(rogue->Send(text));
        const json answer = Next(*rogue, "err");
        EXPECT_EQ(answer.value("m", ""), "Некорректное сообщение") << text;
        PlayOn(room);
    }
    rogue->Send(R"({"t":"create"})");
    Next(*rogue, "created");
    EXPECT_EQ(room.Moves, static_cast<int>(garbage.size()));
    // A text frame that is not UTF-8 breaks the WebSocket protocol itself: that connection ends.
    rogue->Send("{\"t\":\"join\",\"code\":\"\xff\xfe\"}");
    EXPECT_TRUE(rogue->WaitClosed());
    PlayOn(room);
}

TEST_F(ServerRobustnessTest, IllegalMovesAreRefusedAndNeverApplied) {
    ServerProcess server(TlsArguments());
    HealthyRoom room = OpenRoom(server);
    PlayOn(room); // X took cell 0; O to move.
    struct Case {
        bool ByX;
        std::string Text;
        std::string Err;
    };
    const std::vector<Case> cases = {
        {true, R"({"t":"move","r":5,"c":5})", "Сейчас ход соперника"},
        {false, R"({"t":"move","r":0,"c":0})", "Клетка занята"},
        {false, R"({"t":"move","r":8,"c":0})", "Такой клетки нет"},
        {false, R"({"t":"move","r":-1,"c":3})", "Такой клетки нет"},
        {false, R"({"t":"move","r":3,"c":2147483647})", "Такой клетки нет"},
    };
    for (const Case& c : cases) {
        RawWsClient& sender = c.ByX ? *room.X : *room.O;
        RawWsClient& other = c.ByX ? *room.O : *room.X;
        sender.Send(c.Text);
        EXPECT_EQ(Next(sender, "err").value("m", ""), c.Err) << c.Text;
        EXPECT_FALSE(other.Read(30ms)) << "the opponent hears nothing of it";
    }
    PlayOn(room);
    int pieces = 0;
    for (const int cell : room.Board) {
        pieces += cell != 0 ? 1 : 0;
    }
    EXPECT_EQ(pieces, 2);
}

TEST_F(ServerRobustnessTest, AnOversizedMessageClosesOnlyThatConnection) {
    ServerProcess server(TlsArguments({"--max-message-bytes", "4096"}));
    HealthyRoom room = OpenRoom(server);
    auto big = Connect(server);
    big->Send(R"({"t":"create"})");
    Next(*big, "created");
    const std::string almost = R"({"t":"join","code":")" + std::string(4000, 'A') + "\"}";
    ASSERT_LE(almost.size(), 4096u);
    big->Send(almost);
    Next(*big, "err");
    big->Send(R"({"t":"join","code":")" + std::string(5000, 'A') + "\"}");
    EXPECT_TRUE(big->WaitClosed());
    PlayOn(room);
    // A message sent in many small frames is put back together.
    auto split = Connect(server);
    ASSERT_TRUE(split->SendInFrames(R"({"t":"create"})", 3));
    Next(*split, "created");
    EXPECT_TRUE(server.IsRunning());
}

TEST_F(ServerRobustnessTest, AFloodIsDroppedAndItsOpponentIsTold) {
    ServerProcess server(TlsArguments({"--rate", "20", "--burst", "40"}));
    HealthyRoom room = OpenRoom(server);
    HealthyRoom flooded = OpenRoom(server);
    for (int i = 0; i < 200 && flooded.X->IsOpen(); ++i) {
        flooded.X->Send(R"({"t":"rematch"})");
    }
    EXPECT_TRUE(flooded.X->WaitClosed());
    Next(*flooded.O, "left");
    PlayOn(room);
    EXPECT_THAT(server.Log(), HasSubstr("dropped for flooding"));
}

TEST_F(ServerRobustnessTest, GuessingCodesEndsTheConnection) {
    ServerProcess server(TlsArguments({"--max-failed-joins", "5"}));
    HealthyRoom room = OpenRoom(server);
    auto guesser = Connect(server);
    for (int i = 0; i < 4; ++i) {
        guesser->Send(R"({"t":"join","code":"QQQ)" + std::string(1, static_cast<char>('A' + i)) + "\"}");
        const std::string m = Next(*guesser, "err").value("m", "");
        EXPECT_TRUE(m == "Комната не найдена" || m == "Комната уже занята") << m;
    }
    guesser->Send(R"({"t":"join","code":"QQQZ"})");
    EXPECT_EQ(Next(*guesser, "err").value("m", ""), "Слишком много попыток входа");
    EXPECT_TRUE(guesser->WaitClosed());
    PlayOn(room);
}

TEST_F(ServerRobustnessTest, APeerWhoseQueueOverflowsIsDropped) {
    ServerProcess server(TlsArguments({"--send-queue", "2", "--rate", "100000", "--burst", "100000"}));
    HealthyRoom room = OpenRoom(server);
    // A peer on a slow link: a tiny receive window, and it reads nothing while it sends
    // thousands of requests that are each answered.
    RawWsClient slow(Certificates->CaFile());
    slow.SetReceiveBuffer(2048);
    ASSERT_TRUE(slow.Connect(server.Port()));
    // Kernel buffers on both sides absorb a few megabytes first, so this takes a while.
    const std::string malformed = "[]"; // answered with an error every time
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    for (int i = 1; slow.IsOpen() && std::chrono::steady_clock::now() < deadline; ++i) {
        slow.Send(malformed);
        if (i % 2000 == 0 && server.Log().find("fell behind") != std::string::npos) {
            break;
        }
    }
    EXPECT_THAT(server.Log(), HasSubstr("fell behind"));
    EXPECT_TRUE(slow.WaitClosed());
    PlayOn(room);
}

TEST_F(ServerRobustnessTest, HandshakesOnTheWrongPathOrInTheClearGoNowhere) {
    ServerProcess server(TlsArguments({"--handshake-timeout", "1"}));
    HealthyRoom room = OpenRoom(server);
    RawWsClient wrongPath(Certificates->CaFile());
    EXPECT_FALSE(wrongPath.Connect(server.Port(), "/"));
    EXPECT_FALSE(wrongPath.Connect(server.Port(), "/zarvek-competitive/ws/../admin"));

    // Plain HTTP bytes on the TLS port, and a connection that never says anything.
    namespace net = boost::asio;
    net::io_context io;
    net::ip::tcp::socket clear(io);
    net::ip::tcp::socket silent(io);
    const net::ip::tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), server.Port());
    clear.connect(endpoint);
    silent.connect(endpoint);
    net::write(clear, net::buffer(std::string("GET /zarvek-competitive/ws HTTP/1.1\r\nHost: x\r\n\r\n")));
    // True once the server has closed the socket; false when it is still open after a few
    // seconds, so a regressed handshake timeout fails the test instead of hanging it.
    const auto readsToEnd = [](net::ip::tcp::socket& socket) {
        std::vector<char> sink(4096);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{socket.native_handle(), POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            if (::recv(socket.native_handle(), sink.data(), sink.size(), 0) <= 0) {
                return true;
            }
        }
    };
    EXPECT_TRUE(readsToEnd(clear));
    EXPECT_TRUE(readsToEnd(silent)) << "the handshake timeout closes it";
    PlayOn(room);
}

TEST_F(ServerRobustnessTest, TheConnectionCapRefusesTheSurplus) {
    ServerProcess server(TlsArguments({"--max-connections", "3"}));
    HealthyRoom room = OpenRoom(server);
    auto third = Connect(server);
    RawWsClient fourth(Certificates->CaFile());
    EXPECT_FALSE(fourth.Connect(server.Port()));
    third.reset();
    // The slot comes free once the server has seen the third go.
    bool admitted = false;
    for (int attempt = 0; attempt < 50 && !admitted; ++attempt) {
        RawWsClient again(Certificates->CaFile());
        admitted = again.Connect(server.Port());
        if (!admitted) {
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_TRUE(admitted);
    PlayOn(room);
}

TEST_F(ServerRobustnessTest, SilentPeersAreClosedAfterTheIdleTimeoutAndListeningOnesStay) {
    ServerProcess server(TlsArguments({"--idle-timeout", "2"}));
    // This client reads nothing, so it does not answer the server's ping either.
    auto silent = Connect(server);
    // This one always listens, like the game's net client, so its pongs keep it alive.
    HealthyRoom room = OpenRoom(server);
    std::thread readX([&] { EXPECT_FALSE(room.X->Read(3500ms)); });
    std::thread readO([&] { EXPECT_FALSE(room.O->Read(3500ms)); });
    readX.join();
    readO.join();
    EXPECT_TRUE(silent->WaitClosed(2s)) << "closed by the server while silent";
    EXPECT_TRUE(room.X->IsOpen());
    PlayOn(room);
}

TEST_F(ServerRobustnessTest, AFirstVersionClientPlaysAWholeGameAsBefore) {
    ServerProcess server(TlsArguments());
    HealthyRoom room = OpenRoom(server);
    // No hello: every message must be one of the first version's, with its members only.
    const auto expectOld = [](const json& message) {
        EXPECT_FALSE(message.contains("token") || message.contains("caps") || message.contains("last"))
            << message.dump();
    };
    while (room.Moves < 64) {
        RawWsClient& mover = room.XToMove ? *room.X : *room.O;
        int at = 0;
        while (room.Board[static_cast<std::size_t>(at)] != 0) {
            ++at;
        }
        mover.Send(R"({"t":"move","r":)" + std::to_string(at / 8) + R"(,"c":)" + std::to_string(at % 8) +
                   "}");
        const json x = Next(*room.X, "state");
        ASSERT_EQ(x, Next(*room.O, "state"));
        expectOld(x);
        room.Board = x.at("state").at("board").get<std::vector<int>>();
        room.XToMove = x.at("state").at("cur") == "X";
        ++room.Moves;
        ASSERT_EQ(x.at("state").at("over"), room.Moves == 64);
    }
    // One request after a finished game starts the next at once, sides swapped.
    room.O->Send(R"({"t":"rematch"})");
    const json x = Next(*room.X, "start");
    expectOld(x);
    EXPECT_EQ(x.at("you"), "O");
    EXPECT_EQ(Next(*room.O, "start").at("you"), "X");
    // During a game both must ask; a move in between makes the first request lapse.
    room.O->Send(R"({"t":"move","r":0,"c":0})");
    Next(*room.X, "state");
    Next(*room.O, "state");
    room.X->Send(R"({"t":"rematch"})");
    EXPECT_FALSE(room.O->Read(30ms));
    room.O->Send(R"({"t":"rematch"})");
    Next(*room.X, "start");
    Next(*room.O, "start");
    room.O.reset();
    EXPECT_EQ(Next(*room.X, "left"), (json{{"t", "left"}})) << "an old client's drop ends the room at once";
}

TEST_F(ServerRobustnessTest, GuessingCodesAcrossManyConnectionsIsStopped) {
    ServerProcess server(TlsArguments({"--max-failed-joins", "3", "--address-failed-joins", "6"}));
    HealthyRoom room = OpenRoom(server);
    auto waiting = Connect(server);
    waiting->Send(R"({"t":"create"})");
    const std::string code = Next(*waiting, "created").value("code", "");
    // Two failures per connection, each connection fresh: the address's sixth failure ends it.
    int failures = 0;
    for (int connection = 0; connection < 3; ++connection) {
        auto guesser = Connect(server);
        for (int i = 0; i < 2; ++i) {
            const std::string guess = code == "QQQQ" ? "QQQR" : "QQQQ";
            guesser->Send(R"({"t":"join","code":")" + guess + "\"}");
            const std::string m = Next(*guesser, "err").value("m", "");
            ++failures;
            EXPECT_EQ(m, failures < 6 ? "Комната не найдена" : "Слишком много попыток входа");
        }
    }
    // Now even the right code is refused from that address, and the room keeps waiting.
    auto next = Connect(server);
    next->Send(R"({"t":"join","code":")" + code + "\"}");
    EXPECT_EQ(Next(*next, "err").value("m", ""), "Слишком много попыток входа");
    EXPECT_TRUE(next->WaitClosed());
    EXPECT_FALSE(waiting->Read(30ms)) << "nobody took the friend's seat";
    PlayOn(room);
    EXPECT_THAT(server.Log(), HasSubstr("locked out"));
}

struct RawFlood {
    const char* Name;
    std::string Opening; // sent once before the flood
    std::string Frame;   // repeated
};

void PrintTo(const RawFlood& flood, std::ostream* os) {
    *os << flood.Name;
}

class ServerFrameFlood : public ServerRobustnessTest, public ::testing::WithParamInterface<RawFlood> {};

// Masked client frames written by hand: FIN/opcode, then mask bit and a zero length, then the key.
const std::string Mask = std::string("\x01\x02\x03\x04", 4);

TEST_P(ServerFrameFlood, FramesThatCarryNothingStillCountAndTheFloodIsCutOff) {
    ServerProcess server(TlsArguments({"--rate", "20", "--burst", "40"}));
    HealthyRoom room = OpenRoom(server);
    HealthyRoom flooded = OpenRoom(server);
    const RawFlood& flood = GetParam();
    std::string burst = flood.Opening;
    for (int i = 0; i < 2000; ++i) {
        burst += flood.Frame;
    }
    for (int i = 0; i < 50 && flooded.X->IsOpen(); ++i) {
        flooded.X->SendRaw(burst);
        PlayOn(room);
    }
    EXPECT_TRUE(flooded.X->WaitClosed());
    Next(*flooded.O, "left");
    PlayOn(room);
    EXPECT_THAT(server.Log(), HasSubstr("dropped for flooding"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerFrameFlood,
                         ::testing::Values(RawFlood{"EmptyContinuationFrames", "\x01\x80" + Mask,
                                                    "\x00\x80"s + Mask},
                                           RawFlood{"Pings", "", "\x89\x80" + Mask}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ServerRobustnessTest, BinaryMessagesAreRefused) {
    ServerProcess server(TlsArguments());
    HealthyRoom room = OpenRoom(server);
    auto binary = Connect(server);
    binary->SendBinary(R"({"t":"create"})");
    EXPECT_TRUE(binary->WaitClosed());
    EXPECT_EQ(binary->CloseCode(), 1003);
    PlayOn(room);
}

TEST_F(ServerRobustnessTest, ConnectionsPerAddressAreCappedAndRefusalsLoggedInOneLine) {
    ServerProcess server(TlsArguments({"--max-connections-per-address", "3"}));
    HealthyRoom room = OpenRoom(server);
    auto third = Connect(server);
    for (int i = 0; i < 5; ++i) {
        RawWsClient surplus(Certificates->CaFile());
        EXPECT_FALSE(surplus.Connect(server.Port()));
    }
    for (int i = 0; i < 100 && server.Log().find("refused") == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    const std::string log = server.Log();
    EXPECT_THAT(log, HasSubstr("refused 5 connections"));
    EXPECT_THAT(log, HasSubstr("address at its cap 5"));
    PlayOn(room);
}

TEST_F(ServerRobustnessTest, OutOfFileDescriptorsTheServerSaysSoBacksOffAndRecovers) {
    // Forty descriptors, a few of them the server's own: the connection cap cannot be reached.
    ServerProcess server(TlsArguments({"--threads", "1", "--handshake-timeout", "2"}),
                         ServerProcess::Binary(), {"/usr/bin/prlimit", "--nofile=40:40", "--"});
    EXPECT_THAT(server.Log(), HasSubstr("open-file limit is 40"));
    namespace net = boost::asio;
    net::io_context io;
    const net::ip::tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), server.Port());
    std::vector<std::unique_ptr<net::ip::tcp::socket>> hogs;
    for (int i = 0; i < 60; ++i) {
        hogs.push_back(std::make_unique<net::ip::tcp::socket>(io));
        hogs.back()->connect(endpoint);
    }
    for (int i = 0; i < 150 && server.Log().find("out of file descriptors") == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    const std::string log = server.Log();
    EXPECT_THAT(log, HasSubstr("refused"));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("Too many open files"))) << "no line per failed accept";
    hogs.clear();
    // Once the descriptors are back, the server plays again.
    bool played = false;
    for (int attempt = 0; attempt < 20 && !played; ++attempt) {
        RawWsClient probe(Certificates->CaFile());
        played = probe.Connect(server.Port(), "/zarvek-competitive/ws", 2s);
    }
    ASSERT_TRUE(played);
    HealthyRoom room = OpenRoom(server);
    PlayOn(room);
}

TEST_F(ServerRobustnessTest, AWaitingRoomWithoutAGuestCloses) {
    ServerProcess server(TlsArguments({"--waiting-room-timeout", "1"}));
    auto creator = Connect(server);
    creator->Send(R"({"t":"create"})");
    const std::string code = Next(*creator, "created").value("code", "");
    EXPECT_EQ(Next(*creator, "err").value("m", ""), "Время ожидания истекло");
    auto late = Connect(server);
    late->Send(R"({"t":"join","code":")" + code + "\"}");
    EXPECT_EQ(Next(*late, "err").value("m", ""), "Комната не найдена");
}

TEST_F(ServerRobustnessTest, StoppingTellsEveryPlayerAndClosesWithGoingAway) {
    // These clients read nothing until the server is gone, so it waits its whole timeout.
    ServerProcess server(TlsArguments({"--shutdown-timeout", "1"}));
    HealthyRoom room = OpenRoom(server);
    auto lobby = Connect(server);
    ASSERT_TRUE(server.Terminate(10s)) << "the server exits within its shutdown timeout";
    for (RawWsClient* client : {room.X.get(), room.O.get(), lobby.get()}) {
        EXPECT_EQ(Next(*client, "err").value("m", ""), "Сервер перезапускается");
        EXPECT_TRUE(client->WaitClosed());
        EXPECT_EQ(client->CloseCode(), 1001) << "going away";
    }
}

TEST(ServerCommandLine, HelpAndBadOptions) {
    const std::string binary = ServerProcess::Binary();
    const auto run = [&](const std::string& arguments, std::string& output) {
        const std::string command = binary + " " + arguments + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        char chunk[512];
        output.clear();
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
            output += chunk;
        }
        return WEXITSTATUS(::pclose(pipe));
    };
    std::string out;
    EXPECT_EQ(run("--help", out), 0);
    for (const char* option : {"--cert",
                               "--key",
                               "--plain",
                               "--address",
                               "--port",
                               "--threads",
                               "--max-connections",
                               "--max-rooms",
                               "--max-failed-joins",
                               "--max-message-bytes",
                               "--rate",
                               "--burst",
                               "--send-queue",
                               "--handshake-timeout",
                               "--idle-timeout",
                               "--max-connections-per-address",
                               "--address-failed-joins",
                               "--address-join-window",
                               "--global-failed-joins",
                               "--grace",
                               "--waiting-room-timeout",
                               "--shutdown-timeout",
                               "--redis",
                               "--node-name",
                               "ZARVEK_REDIS_PASSWORD"}) {
        EXPECT_THAT(out, HasSubstr(option));
    }
    EXPECT_EQ(run("", out), 2);
    EXPECT_THAT(out, HasSubstr("--cert"));
    EXPECT_EQ(run("--plain --address 0.0.0.0", out), 2);
    EXPECT_THAT(out, HasSubstr("loopback"));
    EXPECT_EQ(run("--port 70000 --plain", out), 2);
    EXPECT_EQ(run("--bogus", out), 2);
    EXPECT_EQ(run("--plain --redis http://127.0.0.1:6379", out), 2);
    EXPECT_THAT(out, HasSubstr("--redis"));
    EXPECT_EQ(run("--plain --redis 'redis://user:hunter2@127.0.0.1:6379?x=1'", out), 2);
    EXPECT_THAT(out, Not(HasSubstr("hunter2"))) << "a refused address may hold a password";
    EXPECT_EQ(run("--plain --node-name alpha", out), 2);
    EXPECT_THAT(out, HasSubstr("needs --redis"));
    EXPECT_EQ(run("--plain --redis redis://127.0.0.1:1 --node-name 'a b'", out), 2);
    EXPECT_THAT(out, HasSubstr("--node-name"));
    EXPECT_EQ(run("--cert /nonexistent.pem --key /nonexistent.key --port 0", out), 1);
    EXPECT_THAT(out, HasSubstr("certificate"));
}

TEST(ServerPlain, ServesPlainWebSocketOnLoopbackForAProxy) {
    ServerProcess server({"--plain"});
    namespace net = boost::asio;
    namespace beast = boost::beast;
    net::io_context io;
    beast::websocket::stream<net::ip::tcp::socket> ws(io);
    ws.next_layer().connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), server.Port()));
    ws.handshake("localhost", "/zarvek-competitive/ws");
    ws.write(net::buffer(std::string(R"({"t":"create"})")));
    beast::flat_buffer buffer;
    ws.read(buffer);
    EXPECT_EQ(json::parse(beast::buffers_to_string(buffer.data())).value("t", ""), "created");
}

} // namespace
} // namespace Zarvek::Testing
