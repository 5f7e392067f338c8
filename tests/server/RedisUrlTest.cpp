#include <ostream>

#include <gtest/gtest.h>

#include "server/redis/RedisUrl.h"

namespace Zarvek::Server {
namespace {

struct ValidCase {
    const char* Name;
    const char* Text;
    const char* Host;
    std::uint16_t Port;
    const char* User;
    const char* Password;
    int Database;
    const char* Redacted;
};

void PrintTo(const ValidCase& c, std::ostream* os) {
    *os << c.Text;
}

class RedisUrlValid : public testing::TestWithParam<ValidCase> {};

TEST_P(RedisUrlValid, ReadsEveryPart) {
    const ValidCase& c = GetParam();
    const std::optional<RedisUrl> url = RedisUrl::Parse(c.Text);
    ASSERT_TRUE(url.has_value()) << c.Text;
    EXPECT_EQ(url->Host, c.Host);
    EXPECT_EQ(url->Port, c.Port);
    EXPECT_EQ(url->User, c.User);
    EXPECT_EQ(url->Password, c.Password);
    EXPECT_EQ(url->Database, c.Database);
    EXPECT_EQ(url->Redacted(), c.Redacted);
    if (!url->Password.empty()) {
        EXPECT_EQ(url->Redacted().find(url->Password), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RedisUrlValid,
    testing::Values(
        ValidCase{"HostOnly", "redis://cache", "cache", 6379, "", "", 0, "redis://cache:6379/0"},
        ValidCase{"PortAndDatabase", "redis://10.0.0.7:6380/3", "10.0.0.7", 6380, "", "", 3,
                  "redis://10.0.0.7:6380/3"},
        ValidCase{"EmptyPath", "redis://cache:6380/", "cache", 6380, "", "", 0, "redis://cache:6380/0"},
        ValidCase{"PasswordOnly", "redis://:s3cret@cache", "cache", 6379, "", "s3cret", 0,
                  "redis://:***@cache:6379/0"},
        ValidCase{"UserAndPassword", "redis://zarvek:s3cret@cache:7000/2", "cache", 7000, "zarvek", "s3cret",
                  2, "redis://zarvek:***@cache:7000/2"},
        ValidCase{"PasswordWithAtAndColon", "redis://:p@ss:w0rd@cache", "cache", 6379, "", "p@ss:w0rd", 0,
                  "redis://:***@cache:6379/0"},
        ValidCase{"PercentEncodedPassword", "redis://:a%2Fb%40c@cache", "cache", 6379, "", "a/b@c", 0,
                  "redis://:***@cache:6379/0"},
        ValidCase{"Ipv6", "redis://[::1]:6390/1", "::1", 6390, "", "", 1, "redis://[::1]:6390/1"},
        ValidCase{"SchemeInCapitals", "REDIS://cache", "cache", 6379, "", "", 0, "redis://cache:6379/0"}),
    [](const testing::TestParamInfo<ValidCase>& info) { return info.param.Name; });

struct InvalidCase {
    const char* Name;
    const char* Text;
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << '"' << c.Text << '"';
}

class RedisUrlInvalid : public testing::TestWithParam<InvalidCase> {};

TEST_P(RedisUrlInvalid, GivesNothing) {
    EXPECT_FALSE(RedisUrl::Parse(GetParam().Text).has_value()) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(Forms, RedisUrlInvalid,
                         testing::Values(InvalidCase{"Empty", ""}, InvalidCase{"NoScheme", "cache:6379"},
                                         InvalidCase{"OtherScheme", "http://cache:6379"},
                                         InvalidCase{"TlsScheme", "rediss://cache"},
                                         InvalidCase{"NoHost", "redis://"},
                                         InvalidCase{"NoHostWithPort", "redis://:6379"},
                                         InvalidCase{"EmptyPort", "redis://cache:"},
                                         InvalidCase{"PortZero", "redis://cache:0"},
                                         InvalidCase{"PortTooLarge", "redis://cache:65536"},
                                         InvalidCase{"PortNotANumber", "redis://cache:63x9"},
                                         InvalidCase{"NegativeDatabase", "redis://cache/-1"},
                                         InvalidCase{"DatabaseNotANumber", "redis://cache/zero"},
                                         InvalidCase{"DatabaseTooLarge", "redis://cache/99999999999"},
                                         InvalidCase{"Query", "redis://cache/0?timeout=1"},
                                         InvalidCase{"LoginWithoutColon", "redis://s3cret@cache"},
                                         InvalidCase{"UserWithoutPassword", "redis://zarvek:@cache"},
                                         InvalidCase{"BrokenEscape", "redis://:ab%4@cache"},
                                         InvalidCase{"SpaceInHost", "redis://ca che"},
                                         InvalidCase{"UnclosedIpv6", "redis://[::1:6379"},
                                         InvalidCase{"GarbageAfterIpv6", "redis://[::1]x"}),
                         [](const testing::TestParamInfo<InvalidCase>& info) { return info.param.Name; });

} // namespace
} // namespace Zarvek::Server
