/*
 * Runs NetClient over real TLS WebSocket connections against a local server whose behaviour the
 * tests script. The script uses blocking reads and writes while the test's own thread connects,
 * sends and polls, and promises carry what the server saw back to the test. Futures from Connect
 * and Send become ready without polling, but messages and the close notice reach a Recorder when
 * the test calls Poll. Many tests therefore bring the connection into a known state first, then
 * poll, then compare what was recorded. The waiting helpers are bounded, so a stuck connection
 * fails a test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include "client/services/NetClient.h"
#include "tests/platform/net/support/ScriptedServer.h"
#include "tests/platform/net/support/TestCertificates.h"

namespace Zarvek::Client::Services {
namespace {

using namespace std::chrono_literals;
using Testing::ScriptedServer;
using Testing::TestCertificates;
namespace net = boost::asio;

// An upper bound for waits, not a delay: the loops below return as soon as their condition holds.
constexpr auto Timeout = 10s;

// One set of certificates for the whole suite: making them takes a moment.
class NetClientTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { Certificates = new TestCertificates(); }
    static void TearDownTestSuite() {
        delete Certificates;
        Certificates = nullptr;
    }

protected:
    static inline TestCertificates* Certificates = nullptr;

    // Reads the suite's certificates, so it may be called only between SetUpTestSuite and
    // TearDownTestSuite, when the pointer is set.
    static ScriptedServer::Certificate GoodCert() {
        return {Certificates->ServerCertFile(), Certificates->ServerKeyFile()};
    }
    static Platform::TlsTrust Trust() { return {Certificates->CaFile()}; }

    // Records what the client's events deliver.
    struct Recorder {
        // The handlers capture this, so a recorder must stay at its address and the client must
        // not be polled once it is gone. The vectors have no lock because the events are raised
        // from Poll, on the test's own thread.
        explicit Recorder(NetClient& client) {
            client.OnMessage.Subscribe([this](const std::string& m) { Messages.push_back(m); });
            client.OnClosed.Subscribe([this](const std::string& r) { Closed.push_back(r); });
        }
        std::vector<std::string> Messages;
        std::vector<std::string> Closed;
    };

    // Only sleeps and never polls the client, so it also shows that the future completes without
    // Poll. The final IsReady also counts a future that became ready just at the deadline.
    template <class T> static bool WaitReady(const Platform::Future<T>& future) {
        const auto deadline = std::chrono::steady_clock::now() + Timeout;
        while (!future.IsReady() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        return future.IsReady();
    }

    // Polls like the frame loop until done() or the timeout.
    template <class Done> static bool PollUntil(NetClient& client, Done done) {
        // The condition is tested before each Poll, so no further events are taken once it holds.
        const auto deadline = std::chrono::steady_clock::now() + Timeout;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            client.Poll();
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }

    static bool ConnectTo(NetClient& client, const std::string& url) {
        const Platform::Future<bool> connected = client.Connect(url);
        // A connect that times out gives false, just like one that fails. The reason for a failure
        // is not in the future; it arrives through OnClosed at the next Poll.
        return WaitReady(connected) && connected.Get();
    }

    // A port on loopback that nothing listens on.
    static std::uint16_t ClosedPort() {
        net::io_context io;
        // Port 0 lets the system pick a free port. The number is read before the acceptor is
        // destroyed on return, and from then on connections to it are refused.
        net::ip::tcp::acceptor acceptor(io, net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
        return acceptor.local_endpoint().port();
    }

    // Blocks the server script until the client ends the connection.
    static void ReadUntilGone(ScriptedServer::Ws& ws) {
        boost::beast::flat_buffer buffer;
        // The loop has no exit of its own: read without an error code throws when the connection
        // ends, and that exception leaves the script. A statement placed after a call to this
        // helper would not run.
        for (;;) {
            ws.read(buffer);
            // read appends to the buffer, so without this it would keep growing with every
            // message.
            buffer.consume(buffer.size());
        }
    }
};

TEST_F(NetClientTest, AMessageSplitAcrossFramesAndInsideACharacterArrivesWhole) {
    const std::string text = R"({"t":"err","m":"Привет, мир"})";
    // The first Cyrillic letter takes two bytes in UTF-8 and starts at offset 16, so this is 17,
    // between its two bytes. The 38 bytes of text then go out as frames of 5, 12 and 21 bytes, and
    // only the last is marked final.
    const std::size_t insideCharacter = text.find("П") + 1;
    const std::string big = R"({"t":"err","m":")" + std::string(40000, 'x') + "Ж\"}";
    ScriptedServer server(GoodCert(), [&](ScriptedServer::Ws& ws) {
        ws.text(true);
        ws.write_some(false, net::buffer(text.data(), 5));
        ws.write_some(false, net::buffer(text.data() + 5, insideCharacter - 5));
        ws.write_some(true, net::buffer(text.data() + insideCharacter, text.size() - insideCharacter));
        ws.write(net::buffer(big));
        // Keeps the connection open; if the script ended here, the check that no close was
        // reported could fail.
        ReadUntilGone(ws);
    });
    NetClient client(Trust());
    Recorder events(client);
    ASSERT_TRUE(ConnectTo(client, server.Url()));
    EXPECT_TRUE(client.Connected());
    ASSERT_TRUE(PollUntil(client, [&] { return events.Messages.size() == 2; }));
    EXPECT_EQ(events.Messages[0], text);
    EXPECT_EQ(events.Messages[1], big) << "larger than the receive buffer, still one text";
    EXPECT_TRUE(events.Closed.empty());
}

// The server's closing frame comes after both messages, so once the socket reports the close
// the receive loop has queued both of them.
static bool WaitUntilDisconnected(const NetClient& client) {
    // Does not poll, so whatever has been received stays queued for the caller's own Poll.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (client.Connected() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    return !client.Connected();
}

TEST_F(NetClientTest, TwoMessagesQueuedBetweenPollsAreDeliveredByOnePollInOrder) {
    ScriptedServer server(GoodCert(), [&](ScriptedServer::Ws& ws) {
        ws.text(true);
        ws.write(net::buffer(std::string(R"({"t":"created","code":"ABCD"})")));
        ws.write(net::buffer(std::string(R"({"t":"left"})")));
        ws.close(boost::beast::websocket::close_code::normal);
    });
    NetClient client(Trust());
    Recorder events(client);
    ASSERT_TRUE(ConnectTo(client, server.Url()));
    ASSERT_TRUE(WaitUntilDisconnected(client));
    // A single call on purpose: it must deliver both messages and then the close notice.
    client.Poll();
    EXPECT_EQ(events.Messages,
              (std::vector<std::string>{R"({"t":"created","code":"ABCD"})", R"({"t":"left"})"}));
    EXPECT_EQ(events.Closed, (std::vector<std::string>{"closed"})) << "after the messages, in the same poll";
}

TEST_F(NetClientTest, SendsReachTheServerInTheWireForm) {
    // The script holds a reference to this promise, so it is declared before the server and
    // outlives it.
    std::promise<std::vector<std::string>> received;
    ScriptedServer server(GoodCert(), [&](ScriptedServer::Ws& ws) {
        std::vector<std::string> texts;
        boost::beast::flat_buffer buffer;
        // One read for each of the four sends below; each yields one whole message, however it was
        // framed.
        for (int i = 0; i < 4; ++i) {
            ws.read(buffer);
            EXPECT_TRUE(ws.got_text());
            texts.push_back(boost::beast::buffers_to_string(buffer.data()));
            buffer.consume(buffer.size());
        }
        received.set_value(texts);
        ReadUntilGone(ws);
    });
    NetClient client(Trust());
    ASSERT_TRUE(ConnectTo(client, server.Url()));
    // Issued back to back: the send lock keeps them whole and in order.
    client.SendCreate();
    client.SendJoin("AB\"C");
    client.SendMove(3, 5);
    // Only the last future is awaited: sends go out in order, so when it completes the earlier
    // ones have been written too.
    const Platform::Future<void> last = client.SendRematch();
    EXPECT_TRUE(WaitReady(last));
    auto future = received.get_future();
    ASSERT_EQ(future.wait_for(Timeout), std::future_status::ready);
    EXPECT_EQ(future.get(), (std::vector<std::string>{R"({"t":"create"})", R"({"t":"join","code":"AB\"C"})",
                                                      R"({"t":"move","r":3,"c":5})", R"({"t":"rematch"})"}));
}

TEST_F(NetClientTest, AServerCloseIsReportedOnceAsClosed) {
    ScriptedServer server(GoodCert(), [&](ScriptedServer::Ws& ws) {
        ws.text(true);
        ws.write(net::buffer(std::string(R"({"t":"left"})")));
        ws.close(boost::beast::websocket::close_code::normal);
    });
    NetClient client(Trust());
    Recorder events(client);
    ASSERT_TRUE(ConnectTo(client, server.Url()));
    ASSERT_TRUE(PollUntil(client, [&] { return !events.Closed.empty(); }));
    EXPECT_EQ(events.Messages, (std::vector<std::string>{R"({"t":"left"})"})) << "messages come first";
    EXPECT_EQ(events.Closed, (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(client.Connected());
    // More polls must not repeat the notice that has already been delivered.
    for (int i = 0; i < 20; ++i) {
        client.Poll();
    }
    EXPECT_EQ(events.Closed.size(), 1u);
    // Sending on the ended connection does nothing and completes.
    EXPECT_TRUE(client.SendMove(1, 1).IsReady());
}

TEST_F(NetClientTest, AnUnreachableHostGivesFalseThenOneClosedNotification) {
    NetClient client(Trust());
    Recorder events(client);
    EXPECT_FALSE(
        ConnectTo(client, "wss://127.0.0.1:" + std::to_string(ClosedPort()) + "/zarvek-competitive/ws"));
    EXPECT_FALSE(client.Connected());
    // The failed connect has already answered false, but its notice waits for this Poll. Contrast
    // this with Close during a connect, which leaves no notice at all.
    client.Poll();
    ASSERT_EQ(events.Closed.size(), 1u);
    EXPECT_FALSE(events.Closed[0].empty());
    client.Poll();
    EXPECT_EQ(events.Closed.size(), 1u);
}

TEST_F(NetClientTest, AnInvalidUrlFailsLikeAnUnreachableHost) {
    NetClient client(Trust());
    Recorder events(client);
    // The scheme is ws, not wss: an unencrypted address is refused as invalid. The caller still
    // sees the usual false future and a close reason, so it needs no separate error path.
    EXPECT_FALSE(ConnectTo(client, "ws://localhost/zarvek-competitive/ws"));
    client.Poll();
    ASSERT_EQ(events.Closed.size(), 1u);
    EXPECT_NE(events.Closed[0].find("Invalid URL"), std::string::npos);
}

TEST_F(NetClientTest, CloseDuringConnectGivesFalseAndNoNotification) {
    // In this mode the server accepts the TCP connection but does not complete the TLS handshake,
    // so a script would not be reached and none is given.
    ScriptedServer server(GoodCert(), nullptr, ScriptedServer::Mode::Stall);
    NetClient client(Trust());
    Recorder events(client);
    const Platform::Future<bool> connected = client.Connect(server.Url());
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    // Waits for the accept so that Close falls in the middle of the handshake and not before the
    // connection has begun.
    while (server.Accepted() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    client.Poll();
    EXPECT_FALSE(connected.IsReady()) << "still in the TLS handshake";
    client.Close();
    ASSERT_TRUE(WaitReady(connected));
    EXPECT_FALSE(connected.Get());
    // Goes on polling for a while, since a notice from the cancelled connect could arrive late.
    for (int i = 0; i < 20; ++i) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(events.Closed.empty());
}

TEST_F(NetClientTest, CertificatesAreAlwaysVerified) {
    // The script returns at once because only the outcome of the handshake matters here.
    ScriptedServer trusted(GoodCert(), [](ScriptedServer::Ws&) {});
    ScriptedServer wrongName({Certificates->WrongNameCertFile(), Certificates->WrongNameKeyFile()},
                             [](ScriptedServer::Ws&) {});
    struct Case {
        const char* Name;
        Platform::TlsTrust Trust;
        std::string Url;
    };
    // The first two cases lack the CA, the last two trust it but reach a server whose certificate
    // carries another name. A CA file that does not exist adds no trust, and the connect fails at
    // verification just as it does without one.
    const std::vector<Case> cases = {
        {"without the test CA", Platform::TlsTrust{}, trusted.Url()},
        {"with a CA file that does not exist", Platform::TlsTrust{"/nonexistent/ca.pem"}, trusted.Url()},
        {"with a certificate for another name", Trust(), wrongName.Url()},
        {"by an address the certificate does not name", Trust(), wrongName.Url("127.0.0.1")},
    };
    for (const Case& c : cases) {
        NetClient client(c.Trust);
        Recorder events(client);
        EXPECT_FALSE(ConnectTo(client, c.Url)) << c.Name;
        client.Poll();
        ASSERT_EQ(events.Closed.size(), 1u) << c.Name;
        // Checking the reason proves that verification refused the connection; a refused port or a
        // bad URL would also give false.
        EXPECT_NE(events.Closed[0].find("certificate verify failed"), std::string::npos)
            << c.Name << ": " << events.Closed[0];
    }
    // The counterpart to the last case: connecting by address works when the certificate names
    // that address, so it was the name that failed above.
    NetClient byAddress(Trust());
    EXPECT_TRUE(ConnectTo(byAddress, trusted.Url("127.0.0.1"))) << "the certificate names 127.0.0.1 too";
}

TEST_F(NetClientTest, ASecondConnectEndsTheFirstSilently) {
    std::promise<void> firstEnded;
    std::atomic<int> connections{0};
    ScriptedServer server(GoodCert(), [&](ScriptedServer::Ws& ws) {
        // Numbers connections in the order their scripts start; atomic because two of them can
        // overlap. Index 0 is the connection that the second Connect must end.
        const int index = connections++;
        try {
            ReadUntilGone(ws);
        } catch (...) {
            // Only the first connection fulfils the promise, since a second set_value would throw.
            // The second connection also ends up here when the client goes away.
            if (index == 0) {
                firstEnded.set_value();
            }
            // Passed on so that the server sees the same ending as for a script without this
            // handler.
            throw;
        }
    });
    NetClient client(Trust());
    Recorder events(client);
    ASSERT_TRUE(ConnectTo(client, server.Url()));
    ASSERT_TRUE(ConnectTo(client, server.Url()));
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(firstEnded.get_future().wait_for(Timeout), std::future_status::ready);
    // Ending the first connection must stay silent even when its last work finishes late.
    for (int i = 0; i < 20; ++i) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(events.Closed.empty());
}

TEST_F(NetClientTest, CloseWithSendsInFlightCompletesThemAllWithoutNotification) {
    ScriptedServer server(GoodCert(), [](ScriptedServer::Ws& ws) { ReadUntilGone(ws); });
    NetClient client(Trust());
    Recorder events(client);
    ASSERT_TRUE(ConnectTo(client, server.Url()));
    std::vector<Platform::Future<void>> sends;
    // Each text is 3022 bytes, so 200 of them come to about 600 kB, enough to leave sends waiting
    // when Close is called.
    const std::string payload = R"({"t":"join","code":")" + std::string(3000, 'A') + "\"}";
    for (int i = 0; i < 200; ++i) {
        sends.push_back(client.Send(payload));
    }
    client.Close();
    EXPECT_FALSE(client.Connected());
    // Each future must become ready whether or not its text was written, or a caller waiting on it
    // would hang after Close.
    for (const auto& send : sends) {
        EXPECT_TRUE(WaitReady(send));
    }
    client.Poll();
    EXPECT_TRUE(events.Closed.empty());
    // The client is usable again afterwards.
    EXPECT_TRUE(ConnectTo(client, server.Url()));
}

TEST_F(NetClientTest, MessagesOfAConnectionThatEndedOnItsOwnAreDeliveredButNotThoseOfAClosedOne) {
    ScriptedServer server(GoodCert(), [&](ScriptedServer::Ws& ws) {
        ws.text(true);
        ws.write(net::buffer(std::string(R"({"t":"start"})")));
        ws.close(boost::beast::websocket::close_code::normal);
    });
    // How the connection is left before the first poll.
    enum class Then { Nothing, Close, Reconnect };
    // A connection that ended by itself still hands over its queue, while Close and a new Connect
    // discard it. With Reconnect the server sends a start on both connections, yet one start and
    // one close notice are expected, both from the second.
    for (const Then then : {Then::Nothing, Then::Close, Then::Reconnect}) {
        SCOPED_TRACE(static_cast<int>(then));
        NetClient client(Trust());
        Recorder events(client);
        ASSERT_TRUE(ConnectTo(client, server.Url()));
        // Ensures the start is already queued before the connection is left, so the test is about
        // queued messages and not about ones still on their way.
        ASSERT_TRUE(WaitUntilDisconnected(client));
        if (then == Then::Close) {
            client.Close();
        } else if (then == Then::Reconnect) {
            // The new connection's own start is wanted; the old one's is not.
            ASSERT_TRUE(ConnectTo(client, server.Url()));
            ASSERT_TRUE(WaitUntilDisconnected(client));
        }
        client.Poll();
        if (then == Then::Close) {
            EXPECT_TRUE(events.Messages.empty()) << "a start queued before the player went back";
            EXPECT_TRUE(events.Closed.empty());
        } else {
            EXPECT_EQ(events.Messages, (std::vector<std::string>{R"({"t":"start"})"}));
            EXPECT_EQ(events.Closed.size(), 1u);
        }
    }
}

TEST_F(NetClientTest, SendAndCloseWritesTheTextThenEndsTheConnectionQuietly) {
    std::promise<std::string> received;
    std::promise<bool> ended;
    ScriptedServer server(GoodCert(), [&](ScriptedServer::Ws& ws) {
        ws.text(true);
        // Gives the client an incoming message around the time it leaves; the checks at the end
        // show that it is not delivered.
        ws.write(net::buffer(std::string(R"({"t":"state"})")));
        boost::beast::flat_buffer buffer;
        ws.read(buffer);
        received.set_value(boost::beast::buffers_to_string(buffer.data()));
        boost::system::error_code ec;
        buffer.consume(buffer.size());
        // The error code overload reports the end of the connection as a value, so it can be
        // handed to the test instead of leaving the script as an exception.
        ws.read(buffer, ec);
        ended.set_value(static_cast<bool>(ec));
    });
    NetClient client(Trust());
    Recorder events(client);
    ASSERT_TRUE(ConnectTo(client, server.Url()));
    client.SendAndClose(NetClient::LeaveText());
    // The client counts as disconnected at once, even though the text may still be on its way out.
    EXPECT_FALSE(client.Connected());
    auto text = received.get_future();
    ASSERT_EQ(text.wait_for(Timeout), std::future_status::ready);
    EXPECT_EQ(text.get(), R"({"t":"leave"})");
    auto gone = ended.get_future();
    ASSERT_EQ(gone.wait_for(Timeout), std::future_status::ready);
    EXPECT_TRUE(gone.get()) << "the client ends the connection once the text is out";
    client.Poll();
    EXPECT_TRUE(events.Messages.empty());
    EXPECT_TRUE(events.Closed.empty());
    // Without a connection there is nothing to send or close.
    client.SendAndClose(NetClient::LeaveText());
    client.Poll();
    EXPECT_TRUE(events.Closed.empty());
}

TEST_F(NetClientTest, TheExtraCaIsReadAgainAtEveryConnect) {
    ScriptedServer server(GoodCert(), [](ScriptedServer::Ws&) {});
    // The process id keeps test runs that overlap from sharing a directory, and remove_all clears
    // what an earlier run with the same id may have left.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zarvek-ca-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path ca = dir / "ca.pem";
    // The game was started before the development CA was made.
    NetClient client(Platform::TlsTrust{ca.string()});
    // No file exists at the path yet, so the server's certificate cannot be verified. The same
    // client succeeds after the copy, which shows that it keeps the path and loads the file on
    // connecting, not in its constructor.
    EXPECT_FALSE(ConnectTo(client, server.Url()));
    std::filesystem::copy_file(Certificates->CaFile(), ca);
    EXPECT_TRUE(ConnectTo(client, server.Url()));
    std::filesystem::remove_all(dir);
}

TEST_F(NetClientTest, DestroyingTheClientMidConnectReturnsPromptly) {
    ScriptedServer server(GoodCert(), nullptr, ScriptedServer::Mode::Stall);
    const auto start = std::chrono::steady_clock::now();
    // Lives outside the block so that it can be examined after the client is gone.
    Platform::Future<bool> connected;
    {
        NetClient client(Trust());
        connected = client.Connect(server.Url());
    }
    // The server stays stalled, so the destructor has to cancel the handshake itself; waiting for
    // the server would exceed this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // Checked without waiting: the future must already be settled, with false, when the destructor
    // returns.
    EXPECT_TRUE(connected.IsReady());
    EXPECT_FALSE(connected.Get());
}

} // namespace
} // namespace Zarvek::Client::Services
