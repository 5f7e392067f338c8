/*
 * Checks how WebSocketUrl::Parse splits a wss address into connection parts and which addresses it
 * turns down. A table drives the accepted cases, each compared field by field, while a plain loop
 * feeds in the refused ones and looks at the error text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/net/WebSocketUrl.h"

namespace Zarvek::Platform {
namespace {

struct UrlCase {
    const char* Url;
    const char* Host;
    const char* Port;
    const char* Target;
    const char* HostHeader;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of UrlCase.
// Without it a failing case is shown as raw bytes.
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << c.Url;
}

class WebSocketUrlParse : public ::testing::TestWithParam<UrlCase> {};

TEST_P(WebSocketUrlParse, SplitsAValidAddress) {
    const UrlCase& c = GetParam();
    const std::optional<WebSocketUrl> url = WebSocketUrl::Parse(c.Url);
    // Stops the case here, because the lines below dereference the optional.
    ASSERT_TRUE(url) << c.Url;
    EXPECT_EQ(url->Host, c.Host);
    EXPECT_EQ(url->Port, c.Port);
    EXPECT_EQ(url->Target, c.Target);
    EXPECT_EQ(url->HostHeader, c.HostHeader);
}

// Port 443 is filled in when absent and then left out of HostHeader. IPv6 brackets are dropped
// from Host but kept in HostHeader, and a fragment never reaches Target.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebSocketUrlParse,
    ::testing::Values(UrlCase{"wss://localhost:8443/zarvek-competitive/ws", "localhost", "8443",
                              "/zarvek-competitive/ws", "localhost:8443"},
                      UrlCase{"wss://game.example.org/zarvek-competitive/ws", "game.example.org", "443",
                              "/zarvek-competitive/ws", "game.example.org"},
                      UrlCase{"WSS://Host", "Host", "443", "/", "Host"},
                      UrlCase{"wss://127.0.0.1:9/a?b=c", "127.0.0.1", "9", "/a?b=c", "127.0.0.1:9"},
                      UrlCase{"wss://h?x", "h", "443", "/?x", "h"},
                      UrlCase{"wss://h/p#frag", "h", "443", "/p", "h"},
                      UrlCase{"wss://[::1]:8443/ws", "::1", "8443", "/ws", "[::1]:8443"}));

TEST(WebSocketUrl, RefusesWhatItCannotConnectTo) {
    for (const char* url :
         {"", "ws://localhost/ws", "https://localhost/", "wss://", "wss://:8443/ws", "wss://host:/ws",
          "wss://host:0/ws", "wss://host:65536/ws", "wss://host:8x/ws", "wss://user@host/ws", "wss://[::1/ws",
          "wss://[zz]/ws", "wss://ho st/ws", "wss://host/a b"}) {
        std::string error;
        EXPECT_FALSE(WebSocketUrl::Parse(url, &error)) << url;
        EXPECT_NE(error.find("Invalid URL"), std::string::npos) << url;
    }
}

} // namespace
} // namespace Zarvek::Platform
