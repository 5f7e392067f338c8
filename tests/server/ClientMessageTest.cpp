#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "server/ClientMessage.h"

namespace Zarvek::Server {
namespace {

using Kind = ClientMessage::Kind;

struct ReadCase {
    const char* Name;
    std::string Text;
    std::optional<Kind> Expected; // nothing: the text is not a message
    std::string Code = {};
    int R = 0;
    int C = 0;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.Name;
}

class ClientMessageRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ClientMessageRead, ReadsTheProtocolsMessagesAndRejectsMalformedOnes) {
    const ReadCase& c = GetParam();
    const std::optional<ClientMessage> message = ClientMessage::Read(c.Text);
    ASSERT_EQ(message.has_value(), c.Expected.has_value()) << c.Text;
    if (!message) {
        return;
    }
    EXPECT_EQ(message->Type, *c.Expected);
    EXPECT_EQ(message->Code, c.Code);
    EXPECT_EQ(message->R, c.R);
    EXPECT_EQ(message->C, c.C);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientMessageRead,
    ::testing::Values(ReadCase{"Create", R"({"t":"create"})", Kind::Create},
                      ReadCase{"Join", R"({"t":"join","code":"ABCD"})", Kind::Join, "ABCD"},
                      ReadCase{"Move", R"({"t":"move","r":3,"c":5})", Kind::Move, "", 3, 5},
                      ReadCase{"Rematch", R"({"t":"rematch"})", Kind::Rematch},
                      ReadCase{"AnyMemberOrderAndWhitespace", " { \"c\" : 7 , \"r\" : 0, \"t\" : \"move\" } ",
                               Kind::Move, "", 0, 7},
                      ReadCase{"MissingNumbersReadAsZero", R"({"t":"move"})", Kind::Move},
                      ReadCase{"MissingCodeReadsEmpty", R"({"t":"join"})", Kind::Join},
                      ReadCase{"NullCountsAsMissing", R"({"t":"join","code":null})", Kind::Join},
                      ReadCase{"OutOfRangeCellsAreStillRead", R"({"t":"move","r":-1,"c":8})", Kind::Move, "",
                               -1, 8},
                      ReadCase{"UnknownTypeIsAMessage", R"({"t":"hello"})", Kind::Other},
                      ReadCase{"NoTypeIsAMessage", R"({"x":1})", Kind::Other},
                      ReadCase{"TypeIsCaseSensitive", R"({"t":"MOVE","r":1})", Kind::Other},
                      ReadCase{"UnknownMembersOfAnyTypeAreIgnored",
                               R"({"t":"move","r":1,"c":2,"code":[1],"extra":{}})", Kind::Move, "", 1, 2},
                      ReadCase{"NotJson", R"({"t":"move",)", std::nullopt},
                      ReadCase{"Empty", "", std::nullopt},
                      ReadCase{"Array", R"([{"t":"create"}])", std::nullopt},
                      ReadCase{"String", R"("create")", std::nullopt}, ReadCase{"Number", "42", std::nullopt},
                      ReadCase{"NumericType", R"({"t":1})", std::nullopt},
                      ReadCase{"StringRow", R"({"t":"move","r":"3","c":5})", std::nullopt},
                      ReadCase{"FractionalRow", R"({"t":"move","r":3.5,"c":5})", std::nullopt},
                      ReadCase{"RowBeyond32Bits", R"({"t":"move","r":4294967296,"c":5})", std::nullopt},
                      ReadCase{"BooleanColumn", R"({"t":"move","r":3,"c":true})", std::nullopt},
                      ReadCase{"NumericCode", R"({"t":"join","code":1234})", std::nullopt},
                      ReadCase{"InvalidUtf8", "{\"t\":\"join\",\"code\":\"\xff\xfe\"}", std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Zarvek::Server
