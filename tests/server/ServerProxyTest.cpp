#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "tests/platform/net/support/RawWsClient.h"
#include "tests/server/support/MetricsScrape.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TlsServerTest.h"

namespace Zarvek::Testing {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
namespace net = boost::asio;

// The binary header a balancer sends for a client at 10.0.A.B (any source port), reaching 127.0.0.1:8443.
std::string BinaryHeader(std::uint8_t a, std::uint8_t b) {
    std::string header = "\r\n\r\n\0\r\nQUIT\n\x21\x11\x00\x0C"s;
    header += std::string{'\x0A',
                          '\x00',
                          static_cast<char>(a),
                          static_cast<char>(b),
                          '\x7F',
                          '\x00',
                          '\x00',
                          '\x01',
                          '\xC7',
                          '\x38',
                          '\x20',
                          '\xFB'};
    return header;
}

std::string TextHeader(const std::string& client) {
    return "PROXY TCP4 " + client + " 127.0.0.1 51000 8443\r\n";
}

// The server behind a load balancer on loopback: connections from 127.0.0.1 are the balancer's
// when it is trusted (--proxy-from), and each starts with the header the test writes for it.
class ServerProxyTest : public TlsServerTest {
protected:
    std::unique_ptr<RawWsClient> Client(const std::string& prelude) {
        auto client = std::make_unique<RawWsClient>(Certificates->CaFile());
        client->SetPrelude(prelude);
        return client;
    }

    static std::map<std::string, double> Scrape(const ServerProcess& server) {
        const auto answer = MetricsScrape::Get(server.MetricsPort());
        EXPECT_TRUE(answer.has_value());
        return answer ? MetricsScrape::Samples(answer->Body) : std::map<std::string, double>{};
    }

    // True when the server closes a bare TCP connection that has written these bytes within the timeout.
    static bool ClosedAfterWriting(std::uint16_t port, const std::string& bytes,
                                   std::chrono::milliseconds timeout) {
        net::io_context io;
        net::ip::tcp::socket socket(io);
        socket.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        if (!bytes.empty()) {
            net::write(socket, net::buffer(bytes));
        }
        pollfd fd{socket.native_handle(), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(timeout.count())) != 1) {
            return false;
        }
        char sink[64];
        boost::system::error_code ec;
        socket.read_some(net::buffer(sink), ec);
        return static_cast<bool>(ec);
    }
};

TEST_F(ServerProxyTest, TheHeadersClientIsWhatThePerAddressCapCounts) {
    ServerProcess server(TlsArguments({"--proxy-from", "10.1.2.3,127.0.0.0/8",
                                       "--max-connections-per-address", "3", "--metrics-port", "0"}));
    // Ten clients through one balancer, each with an address of its own in both header forms:
    // more than the cap allows one address, and every one admitted.
    std::vector<std::unique_ptr<RawWsClient>> open;
    for (std::uint8_t i = 1; i <= 10; ++i) {
        auto client = Client(i % 2 == 0 ? BinaryHeader(0, i) : TextHeader("10.0.0." + std::to_string(i)));
        ASSERT_TRUE(client->Connect(server.Port())) << "client " << int(i) << ": " << client->LastError();
        open.push_back(std::move(client));
    }
    // The cap still holds for each client address: 10.0.0.2 has one connection, two more fit.
    for (int i = 0; i < 2; ++i) {
        auto client = Client(i == 0 ? TextHeader("10.0.0.2") : BinaryHeader(0, 2));
        ASSERT_TRUE(client->Connect(server.Port())) << client->LastError();
        open.push_back(std::move(client));
    }
    EXPECT_FALSE(Client(BinaryHeader(0, 2))->Connect(server.Port()));
    EXPECT_FALSE(Client(TextHeader("10.0.0.2"))->Connect(server.Port()));
    // A health check's LOCAL header counts under the balancer's own address.
    const auto healthCheck = Client("\r\n\r\n\0\r\nQUIT\n\x20\x00\x00\x00"s);
    EXPECT_TRUE(healthCheck->Connect(server.Port())) << healthCheck->LastError();

    // The clients really play: a room between two of them.
    open[0]->Send(R"({"t":"create"})");
    const std::string code = Next(*open[0], "created").value("code", "");
    open[1]->Send(R"({"t":"join","code":")" + code + "\"}");
    Next(*open[0], "start");
    Next(*open[1], "start");

    const auto m = Scrape(server);
    EXPECT_EQ(m.at("zarvek_connections"), 13);
    EXPECT_EQ(m.at("zarvek_drops_total{reason=\"connection_cap\"}"), 2);
    EXPECT_EQ(m.at("zarvek_handshake_failures_total{stage=\"proxy_header\"}"), 0);
}

TEST_F(ServerProxyTest, AnUntrustedPeersHeaderIsAFailedHandshake) {
    // The balancer is elsewhere: 127.0.0.1 is an ordinary client whose header is no TLS.
    ServerProcess server(TlsArguments({"--proxy-from", "10.1.2.3", "--metrics-port", "0"}));
    EXPECT_FALSE(Client(BinaryHeader(0, 9))->Connect(server.Port()));
    EXPECT_FALSE(Client(TextHeader("10.0.0.9"))->Connect(server.Port()));
    EXPECT_TRUE(Client("")->Connect(server.Port()));
    const auto m = Scrape(server);
    EXPECT_EQ(m.at("zarvek_handshake_failures_total{stage=\"tls\"}"), 2);
    EXPECT_EQ(m.at("zarvek_handshake_failures_total{stage=\"proxy_header\"}"), 0);
}

TEST_F(ServerProxyTest, ATrustedPeerWithoutAValidHeaderIsClosed) {
    ServerProcess server(
        TlsArguments({"--proxy-from", "127.0.0.1", "--handshake-timeout", "1", "--metrics-port", "0"}));
    // Silent: closed once the handshake timeout has passed.
    EXPECT_TRUE(ClosedAfterWriting(server.Port(), "", 5s));
    // Straight to TLS, a malformed header, a cut one left waiting, one too long, an unknown family.
    EXPECT_FALSE(Client("")->Connect(server.Port()));
    EXPECT_TRUE(ClosedAfterWriting(server.Port(), "PROXY TCP4 10.0.0.1 nonsense\r\n", 5s));
    EXPECT_TRUE(ClosedAfterWriting(server.Port(), BinaryHeader(0, 1).substr(0, 20), 5s));
    EXPECT_TRUE(ClosedAfterWriting(server.Port(), "PROXY UNKNOWN " + std::string(200, 'x'), 5s));
    EXPECT_TRUE(ClosedAfterWriting(server.Port(),
                                   "\r\n\r\n\0\r\nQUIT\n\x21\x31\x00\x0C"s + std::string(12, 'a'), 5s));
    // None of them counts as a connection, and a proper one still gets in.
    const auto proper = Client(BinaryHeader(7, 7));
    EXPECT_TRUE(proper->Connect(server.Port())) << proper->LastError();
    const auto m = Scrape(server);
    EXPECT_EQ(m.at("zarvek_handshake_failures_total{stage=\"proxy_header\"}"), 6);
    EXPECT_EQ(m.at("zarvek_handshake_failures_total{stage=\"tls\"}"), 0);
    EXPECT_EQ(m.at("zarvek_connections"), 1);
    EXPECT_NE(server.Log().find("no PROXY header in time"), std::string::npos) << server.Log();
}

TEST_F(ServerProxyTest, RefusesToStartWithBalancersThatAreNoAddresses) {
    for (const char* list : {"10.0.0.0/33", "balancer.example.org", "10.0.0.1,,10.0.0.2", ""}) {
        try {
            ServerProcess server(TlsArguments({"--proxy-from", list}));
            ADD_FAILURE() << "started with --proxy-from " << list;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("--proxy-from"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace Zarvek::Testing
