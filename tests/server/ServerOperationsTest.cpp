// What operators rely on: the version, the metrics endpoint and a certificate reload that
// leaves running games alone. Each runs the real server on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "tests/platform/net/support/RawWsClient.h"
#include "tests/server/support/MetricsScrape.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TlsServerTest.h"

namespace Zarvek::Testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using namespace std::chrono_literals;

// Runs the server through the shell and collects what it prints; 2>&1 joins stderr to stdout, so
// callers needn't know which stream a message goes to. It blocks until the server ends, so it
// suits only arguments that make the server exit by itself.
int RunServer(const std::string& arguments, std::string& output) {
    const std::string command = ServerProcess::Binary() + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    char chunk[512];
    output.clear();
    // fgets hands over at most 511 characters at a time, so a longer line arrives in pieces and is
    // joined again here.
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        output += chunk;
    }
    // pclose waits for the child and returns a wait status, not the exit code: an exit with 2
    // comes back as 512 on Linux, and WEXITSTATUS turns it into 2 again.
    return WEXITSTATUS(::pclose(pipe));
}

// Two raw clients in one room, the first one X.
struct Pair {
    // Held by pointer so that one player can be dropped alone: resetting O destroys that client
    // while X stays connected.
    std::unique_ptr<RawWsClient> X;
    std::unique_ptr<RawWsClient> O;
};

// Connects both clients, carries the room code from X's "created" reply into O's "join", and
// returns only after both have had "start", so callers can move at once.
Pair OpenRoom(std::uint16_t port, const std::string& caFile) {
    Pair pair{std::make_unique<RawWsClient>(caFile), std::make_unique<RawWsClient>(caFile)};
    EXPECT_TRUE(pair.X->Connect(port)) << pair.X->LastError();
    EXPECT_TRUE(pair.O->Connect(port)) << pair.O->LastError();
    pair.X->Send(R"({"t":"create"})");
    const std::string code = Next(*pair.X, "created").value("code", "");
    // The first raw string ends with the quote that opens the code's value, and the last literal
    // closes it: code AB gives {"t":"join","code":"AB"}.
    pair.O->Send(R"({"t":"join","code":")" + code + "\"}");
    Next(*pair.X, "start");
    Next(*pair.O, "start");
    return pair;
}

// Plays one accepted move and takes the resulting "state" on both sides, so the server has handled
// it before the next one is sent. Callers must alternate the sides, X first, and name a free cell,
// since a refused move is answered with "err" instead.
void Move(Pair& pair, bool byX, int r, int c) {
    (byX ? pair.X : pair.O)
        ->Send(R"({"t":"move","r":)" + std::to_string(r) + R"(,"c":)" + std::to_string(c) + "}");
    Next(*pair.X, "state");
    Next(*pair.O, "state");
}

// True once the server's log holds text at least times times (within five seconds).
bool WaitForLog(const ServerProcess& server, const std::string& text, std::size_t times) {
    // The log is fetched afresh on each pass and counted from its beginning, so text written
    // before the call counts too. To wait for a second occurrence, pass 2.
    for (int i = 0; i < 500; ++i) {
        std::size_t seen = 0;
        const std::string log = server.Log();
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++seen;
        }
        if (seen >= times) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class ServerOperationsTest : public TlsServerTest {
protected:
    // Fetches the metrics over HTTP and returns the samples keyed by name with labels, such as
    // zarvek_rooms{state="waiting"}. If the endpoint doesn't answer, the test is marked failed but
    // continues with an empty map.
    static std::map<std::string, double> Scrape(const ServerProcess& server) {
        const std::optional<MetricsScrape::Answer> answer = MetricsScrape::Get(server.MetricsPort());
        if (!answer) {
            ADD_FAILURE() << "the metrics endpoint did not answer";
            return {};
        }
        EXPECT_EQ(answer->Status, 200u);
        EXPECT_THAT(answer->ContentType, HasSubstr("text/plain; version=0.0.4"));
        std::map<std::string, double> samples = MetricsScrape::Samples(answer->Body);
        EXPECT_FALSE(samples.empty()) << answer->Body;
        return samples;
    }
};

TEST(ServerVersion, PrintsItsVersionAndExits) {
    std::string out;
    EXPECT_EQ(RunServer("--version", out), 0);
    // MatchesRegex must match the whole output, so an extra line on either stream would fail this,
    // while "zarvek-server 1.2.3" and one newline passes.
    EXPECT_THAT(out, MatchesRegex("zarvek-server [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    EXPECT_EQ(RunServer("--help", out), 0);
    EXPECT_THAT(out, HasSubstr("--version"));
    EXPECT_THAT(out, HasSubstr("--metrics-port"));
}

TEST(ServerMetricsOptions, TheEndpointOnlyListensOnLoopback) {
    struct Case {
        std::string Arguments;
        int Exit;
        std::string Says;
    };
    // Every case must make the server refuse its options and exit; one that it accepted would
    // leave RunServer waiting. The port cases cover the same non-zero port given twice and 70000,
    // which is above the highest port, 65535.
    const std::vector<Case> cases = {
        {"--plain --port 0 --metrics-port 0 --metrics-address 0.0.0.0", 2, "loopback"},
        {"--plain --port 0 --metrics-port 0 --metrics-address 192.0.2.1", 2, "loopback"},
        {"--plain --port 0 --metrics-port 0 --metrics-address nonsense", 2, "loopback"},
        {"--plain --port 9444 --metrics-port 9444", 2, "differ"},
        {"--plain --port 0 --metrics-port 70000", 2, "metrics-port"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(RunServer(c.Arguments, out), c.Exit) << c.Arguments;
        EXPECT_THAT(out, HasSubstr(c.Says)) << c.Arguments;
    }
}

TEST_F(ServerOperationsTest, MetricsCountConnectionsRoomsMovesRefusalsDropsAndHandshakes) {
    // With a burst of 10, the players stay below the limit, X sending four messages in all and O
    // three, while the flooder further down tries up to 100.
    ServerProcess server(TlsArguments({"--metrics-port", "0", "--rate", "20", "--burst", "10"}));
    ASSERT_NE(server.MetricsPort(), 0);
    ASSERT_NE(server.MetricsPort(), server.Port());

    std::map<std::string, double> m = Scrape(server);
    // Zero here also shows that the scrape's own connection to the metrics port isn't counted.
    EXPECT_EQ(m["zarvek_connections"], 0);
    EXPECT_EQ(m["zarvek_rooms{state=\"waiting\"}"], 0);
    EXPECT_EQ(m["zarvek_moves_total"], 0);
    EXPECT_EQ(m["zarvek_redis_configured"], 0);
    EXPECT_EQ(m["zarvek_redis_connected"], 0);
    // Presence is asked with contains because operator[] would insert a missing sample as 0.
    EXPECT_TRUE(m.contains("zarvek_moves_per_second"));

    RawWsClient waiting(Certificates->CaFile());
    ASSERT_TRUE(waiting.Connect(server.Port()));
    waiting.Send(R"({"t":"create"})");
    Next(waiting, "created");
    Pair game = OpenRoom(server.Port(), Certificates->CaFile());
    Move(game, true, 0, 0);
    Move(game, false, 1, 1);
    // O has just moved, so it is X's turn; cell 2,2 is free, which leaves the turn as the only
    // ground for refusal.
    game.O->Send(R"({"t":"move","r":2,"c":2})");
    EXPECT_EQ(Next(*game.O, "err").value("m", ""), "Сейчас ход соперника");
    // Now it is X's turn, but X itself took 0,0 with the first move, so only the occupied cell is
    // at fault.
    game.X->Send(R"({"t":"move","r":0,"c":0})");
    EXPECT_EQ(Next(*game.X, "err").value("m", ""), "Клетка занята");
    game.X->Send("not json");
    Next(*game.X, "err");

    m = Scrape(server);
    // The three are the waiting client, X and O. The two refused moves leave the move total at 2.
    EXPECT_EQ(m["zarvek_connections"], 3);
    EXPECT_EQ(m["zarvek_rooms{state=\"waiting\"}"], 1);
    EXPECT_EQ(m["zarvek_rooms{state=\"running\"}"], 1);
    EXPECT_EQ(m["zarvek_moves_total"], 2);
    EXPECT_EQ(m["zarvek_refused_messages_total{reason=\"not_your_turn\"}"], 1);
    EXPECT_EQ(m["zarvek_refused_messages_total{reason=\"occupied\"}"], 1);
    EXPECT_EQ(m["zarvek_refused_messages_total{reason=\"malformed\"}"], 1);

    // A flood, a handshake in the clear on the TLS port and an upgrade on the wrong path.
    RawWsClient flooder(Certificates->CaFile());
    ASSERT_TRUE(flooder.Connect(server.Port()));
    // The server may cut the connection partway through, so the loop stops as soon as the client
    // sees it closed.
    for (int i = 0; i < 100 && flooder.IsOpen(); ++i) {
        flooder.Send(R"({"t":"rematch"})");
    }
    EXPECT_TRUE(flooder.WaitClosed());
    {
        namespace net = boost::asio;
        net::io_context io;
        net::ip::tcp::socket clear(io);
        clear.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), server.Port()));
        net::write(clear, net::buffer(std::string("GET / HTTP/1.1\r\nHost: x\r\n\r\n")));
        char sink[256];
        boost::system::error_code ec;
        // Reading until an error, end of file included, holds the test here until the connection
        // has ended, so it isn't still open at the next scrape.
        while (!ec) {
            clear.read_some(net::buffer(sink), ec);
        }
    }
    RawWsClient wrongPath(Certificates->CaFile());
    EXPECT_FALSE(wrongPath.Connect(server.Port(), "/elsewhere"));
    game.O.reset();
    // X hears "left" once the server has dealt with O's departure; scraping before that could
    // still find the room running.
    Next(*game.X, "left");

    m = Scrape(server);
    EXPECT_EQ(m["zarvek_drops_total{reason=\"flood\"}"], 1);
    EXPECT_EQ(m["zarvek_handshake_failures_total{stage=\"tls\"}"], 1);
    EXPECT_EQ(m["zarvek_handshake_failures_total{stage=\"wrong_path\"}"], 1);
    EXPECT_EQ(m["zarvek_rooms{state=\"running\"}"], 0);
    // Only the waiting client and X remain: O, the flooder, the clear-text socket and the
    // wrong-path client are all gone.
    EXPECT_EQ(m["zarvek_connections"], 2);
}

TEST_F(ServerOperationsTest, TheMetricsEndpointAnswersOnlyItsPath) {
    ServerProcess server({"--plain", "--metrics-port", "0"});
    // The last target would become /metrics if its dots were resolved, so its 404 shows that they
    // are not.
    for (const std::string target : {"/", "/metrics/x", "/zarvek-competitive/ws", "/../metrics"}) {
        const std::optional<MetricsScrape::Answer> answer = MetricsScrape::Get(server.MetricsPort(), target);
        ASSERT_TRUE(answer) << target;
        EXPECT_EQ(answer->Status, 404u) << target;
    }
    EXPECT_TRUE(MetricsScrape::Get(server.MetricsPort()));
    EXPECT_TRUE(server.IsRunning());
}

TEST_F(ServerOperationsTest, PeersThatVanishWhileBeingAnsweredLeaveTheServerRunning) {
    ServerProcess server(TlsArguments({"--rate", "100000", "--burst", "100000"}));
    Pair game = OpenRoom(server.Port(), Certificates->CaFile());
    // Each client asks and is gone before the answer: the server's answer, and the TLS alert
    // it sends on the cut connection, meet a closed socket.
    for (int round = 0; round < 200 && server.IsRunning(); ++round) {
        // The client lives for one pass of the loop and is destroyed right after sending, with its
        // answer unread. Even rounds send a JSON array instead of an object, odd ones create a
        // room.
        RawWsClient vanishing(Certificates->CaFile());
        ASSERT_TRUE(vanishing.Connect(server.Port()));
        vanishing.Send(round % 2 == 0 ? "[]" : R"({"t":"create"})");
    }
    ASSERT_TRUE(server.IsRunning());
    Move(game, true, 0, 0);
    Move(game, false, 7, 7);
}

TEST_F(ServerOperationsTest, SighupReloadsTheCertificateForNewConnectionsAndGamesPlayOn) {
    // The server reads its files from a folder of the test's own, so they can be renewed.
    const std::filesystem::path folder = Certificates->Folder() / "renewable";
    std::filesystem::create_directories(folder);
    // Replaces both files before the caller asks for a reload, so certificate and key belong
    // together when they are read. Without overwrite_existing, copy_file would fail on the second
    // install.
    const auto install = [&](const std::string& cert, const std::string& key) {
        std::filesystem::copy_file(cert, folder / "cert.pem",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(key, folder / "key.pem",
                                   std::filesystem::copy_options::overwrite_existing);
    };
    install(Certificates->ServerCertFile(), Certificates->ServerKeyFile());
    ServerProcess server({"--cert", (folder / "cert.pem").string(), "--key", (folder / "key.pem").string()});
    Pair game = OpenRoom(server.Port(), Certificates->CaFile());
    Move(game, true, 0, 0);

    // A broken renewal keeps the old certificate.
    std::filesystem::resize_file(folder / "cert.pem", 10);
    server.Reload();
    ASSERT_TRUE(WaitForLog(server, "certificate not reloaded", 1));
    // This client trusts only the first authority, so its connection proves that the old
    // certificate is still being served.
    RawWsClient stillOld(Certificates->CaFile());
    EXPECT_TRUE(stillOld.Connect(server.Port())) << stillOld.LastError();

    // A certificate from another authority: only clients that trust it get in from now on.
    TestCertificates renewed;
    install(renewed.ServerCertFile(), renewed.ServerKeyFile());
    server.Reload();
    // The earlier "certificate not reloaded" line doesn't contain this text, so one occurrence can
    // only come from the second reload.
    ASSERT_TRUE(WaitForLog(server, "certificate reloaded", 1));
    RawWsClient trustsNew(renewed.CaFile());
    EXPECT_TRUE(trustsNew.Connect(server.Port())) << trustsNew.LastError();
    RawWsClient trustsOld(Certificates->CaFile());
    EXPECT_FALSE(trustsOld.Connect(server.Port()));

    // The game that began before both reloads goes on, and so does the connection made between.
    Move(game, false, 1, 1);
    Move(game, true, 2, 2);
    stillOld.Send(R"({"t":"create"})");
    Next(stillOld, "created");
    EXPECT_TRUE(server.IsRunning());
}

TEST_F(ServerOperationsTest, AfterABurstOfConnectionsHasGoneGamesPlayOnAcrossTheThreadsRenewal) {
    // All connections come from one loopback address, so the limit per address has to be raised
    // along with the total to admit 703.
    ServerProcess server(
        TlsArguments({"--threads", "3", "--max-connections", "2000", "--max-connections-per-address", "2000",
                      "--handshake-timeout", "30", "--metrics-port", "0"}));
    Pair game = OpenRoom(server.Port(), Certificates->CaFile());
    Move(game, true, 0, 0);
    RawWsClient waiting(Certificates->CaFile());
    ASSERT_TRUE(waiting.Connect(server.Port())) << waiting.LastError();
    waiting.Send(R"({"t":"create"})");
    const std::string code = Next(waiting, "created").value("code", "");

    {
        // A burst of connections that never get past their first bytes, then all gone.
        boost::asio::io_context io;
        // Declared before the sockets, the io_context is destroyed after them, as they need it
        // when they close at the end of this block.
        const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                      server.Port());
        std::vector<boost::asio::ip::tcp::socket> burst;
        for (int i = 0; i < 700; ++i) {
            burst.emplace_back(io).connect(endpoint);
        }
        // A connect can succeed before the server has accepted the socket, so the count is polled
        // until it reaches 700 plus X, O and the waiting client.
        for (int i = 0; i < 500 && Scrape(server)["zarvek_connections"] < 703; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(Scrape(server)["zarvek_connections"], 703);
    }
    // The log text holds both counts, so no further client may connect before this line: a fourth
    // one would change the 3.
    ASSERT_TRUE(WaitForLog(server, "connections fell from 703 to 3: renewing the network threads", 1))
        << server.Log();

    // The game, the waiting room and new connections all carry on.
    Move(game, false, 1, 1);
    Move(game, true, 2, 2);
    // The guest uses the code handed out before the renewal, so its "start" shows that the waiting
    // room was kept.
    RawWsClient guest(Certificates->CaFile());
    ASSERT_TRUE(guest.Connect(server.Port())) << guest.LastError();
    guest.Send(R"({"t":"join","code":")" + code + "\"}");
    Next(waiting, "start");
    Next(guest, "start");
    EXPECT_TRUE(server.IsRunning());
}

} // namespace
} // namespace Zarvek::Testing
