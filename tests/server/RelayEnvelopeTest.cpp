#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/cluster/RelayEnvelope.h"

namespace Zarvek::Server {
namespace {

using Kind = RelayEnvelope::Kind;

RelayEnvelope Make(Kind kind) {
    RelayEnvelope e;
    e.Type = kind;
    e.From = "node-b.1";
    e.Connection = 18446744073709551615ull;
    e.Seq = 7;
    e.Address = "2001:db8:1:2::/64";
    e.Hello = 2;
    e.Text = "{\"t\":\"join\",\"code\":\"К\\\"\\n\"}";
    return e;
}

struct KindCase {
    const char* Name;
    Kind Type;
    bool HasSeq;
    bool HasText;
};

class RelayEnvelopeKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(RelayEnvelopeKinds, EveryKindSurvivesEncodingWithTheFieldsItCarries) {
    const KindCase& c = GetParam();
    const RelayEnvelope sent = Make(c.Type);
    const std::optional<RelayEnvelope> read = RelayEnvelope::Decode(sent.Encode());
    ASSERT_TRUE(read.has_value()) << sent.Encode();
    EXPECT_EQ(read->Type, c.Type);
    EXPECT_EQ(read->From, sent.From);
    EXPECT_EQ(read->Connection, sent.Connection);
    EXPECT_EQ(read->Seq, c.HasSeq ? sent.Seq : 0u);
    EXPECT_EQ(read->Text, c.HasText ? sent.Text : "");
    EXPECT_EQ(read->Address, c.Type == Kind::Open ? sent.Address : "");
    EXPECT_EQ(read->Hello, c.Type == Kind::Open ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(All, RelayEnvelopeKinds,
                         ::testing::Values(KindCase{"Open", Kind::Open, false, true},
                                           KindCase{"Text", Kind::Text, true, true},
                                           KindCase{"Close", Kind::Close, false, false},
                                           KindCase{"Send", Kind::Send, false, true},
                                           KindCase{"Drop", Kind::Drop, false, false},
                                           KindCase{"Release", Kind::Release, true, false},
                                           KindCase{"Bounce", Kind::Bounce, true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RelayEnvelope, TextThatIsNotUtf8IsStillEncoded) {
    RelayEnvelope e = Make(Kind::Text);
    e.Text = "\xff\xfe{";
    const std::optional<RelayEnvelope> read = RelayEnvelope::Decode(e.Encode());
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->Text.empty());
}

struct BadCase {
    const char* Name;
    std::string Payload;
};

class RelayEnvelopeRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(RelayEnvelopeRejects, AMalformedEnvelopeIsRefused) {
    EXPECT_EQ(RelayEnvelope::Decode(GetParam().Payload), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    All, RelayEnvelopeRejects,
    ::testing::Values(
        BadCase{"NotJson", "{\"k\":\"close\","}, BadCase{"NotAnObject", "[\"close\"]"}, BadCase{"Empty", ""},
        BadCase{"UnknownKind", R"({"k":"steal","n":"a","c":1})"},
        BadCase{"KindNotAString", R"({"k":3,"n":"a","c":1})"}, BadCase{"NoNode", R"({"k":"close","c":1})"},
        BadCase{"EmptyNode", R"({"k":"close","n":"","c":1})"},
        BadCase{"NodeWithAColon", R"({"k":"close","n":"a:b","c":1})"},
        BadCase{"NodeTooLong", R"({"k":"close","n":")" + std::string(65, 'a') + R"(","c":1})"},
        BadCase{"NoConnection", R"({"k":"close","n":"a"})"},
        BadCase{"ConnectionZero", R"({"k":"close","n":"a","c":0})"},
        BadCase{"ConnectionNegative", R"({"k":"close","n":"a","c":-4})"},
        BadCase{"ConnectionFraction", R"({"k":"close","n":"a","c":1.5})"},
        BadCase{"ConnectionAsText", R"({"k":"close","n":"a","c":"1"})"},
        BadCase{"TextWithoutSeq", R"({"k":"text","n":"a","c":1,"x":"{}"})"},
        BadCase{"TextWithoutText", R"({"k":"text","n":"a","c":1,"s":1})"},
        BadCase{"SendWithANumber", R"({"k":"send","n":"a","c":1,"x":5})"},
        BadCase{"OpenWithoutAddress", R"({"k":"open","n":"a","c":1,"v":0,"x":"{}"})"},
        BadCase{"OpenWithoutHello", R"({"k":"open","n":"a","c":1,"a":"","x":"{}"})"},
        BadCase{"OpenWithNegativeHello", R"({"k":"open","n":"a","c":1,"a":"","v":-1,"x":"{}"})"},
        BadCase{"OpenWithHugeHello", R"({"k":"open","n":"a","c":1,"a":"","v":4294967296,"x":"{}"})"},
        BadCase{"AddressTooLong",
                R"({"k":"open","n":"a","c":1,"a":")" + std::string(65, '1') + R"(","v":0,"x":"{}"})"},
        BadCase{"TextTooLong",
                R"({"k":"send","n":"a","c":1,"x":")" + std::string(RelayEnvelope::MaxText + 1, 'x') + "\"}"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RelayEnvelope, NodeNamesAreShortAndPlain) {
    EXPECT_TRUE(RelayEnvelope::IsNodeName("node-a_1.eu"));
    EXPECT_TRUE(RelayEnvelope::IsNodeName(std::string(64, 'z')));
    for (const char* bad : {"", "a b", "a*", "zarvek:room:*", "узел", "a\n"}) {
        EXPECT_FALSE(RelayEnvelope::IsNodeName(bad)) << bad;
    }
}

} // namespace
} // namespace Zarvek::Server
