/*
 * Feeds JSON texts to ClientMessage::Read and checks what comes back: nothing for a text that is
 * not a valid message, otherwise the kind and the members read. One table covers whole messages;
 * the other splices a selection into a fixed move and compares the choices read from it. Both
 * tests compare whether a message was read at all before they look into it.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "server/ClientMessage.h"

namespace Zarvek::Server {
namespace {

using Kind = ClientMessage::Kind;

// A case may stop early, but what it leaves out is still checked: Move with 3 and 5 also demands
// version 0 and an empty token. To give a token, the members before it must be filled in, as in
// Resume.
struct ReadCase {
    const char* Name;
    std::string Text;
    std::optional<Kind> Expected; // nothing: the text is not a message
    std::string Code = {};
    int R = 0;
    int C = 0;
    int Version = 0;
    std::string Token = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.Name;
}

class ClientMessageRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ClientMessageRead, ReadsTheProtocolsMessagesAndRejectsMalformedOnes) {
    const ReadCase& c = GetParam();
    const std::optional<ClientMessage> message = ClientMessage::Read(c.Text);
    // Has to be fatal: past the early return below, both optionals are known to hold a value and
    // can be dereferenced.
    ASSERT_EQ(message.has_value(), c.Expected.has_value()) << c.Text;
    if (!message) {
        return;
    }
    EXPECT_EQ(message->Type, *c.Expected);
    EXPECT_EQ(message->Code, c.Code);
    EXPECT_EQ(message->R, c.R);
    EXPECT_EQ(message->C, c.C);
    EXPECT_EQ(message->Version, c.Version);
    EXPECT_EQ(message->Token, c.Token);
}

struct SelectionCase {
    const char* Name;
    // Raw JSON for the value of sel, so a case can also give null or an object.
    std::string Sel;
    // Nothing: the move is malformed; otherwise the entries read, as {a, r0, c0, r1, c1}.
    std::optional<std::vector<std::array<int, 5>>> Expected;
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.Name;
}

class ClientMessageSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(ClientMessageSelection, ReadsTheChoicesOfAMove) {
    const SelectionCase& c = GetParam();
    const std::string text = R"({"t":"move","r":4,"c":2,"sel":)" + c.Sel + "}";
    const std::optional<ClientMessage> message = ClientMessage::Read(text);
    ASSERT_EQ(message.has_value(), c.Expected.has_value()) << text;
    if (!message) {
        return;
    }
    // Flattened to arrays, which compare and print without any operator for Choice. The second
    // entry of TwoEntries lists its members backwards and still has to give {1, 3, 3, 6, 3}.
    std::vector<std::array<int, 5>> read;
    for (const ClientMessage::Choice& choice : message->Selection) {
        read.push_back({choice.Axis, choice.R0, choice.C0, choice.R1, choice.C1});
    }
    EXPECT_EQ(read, *c.Expected);
}

// An empty array and null both read as no choices, while a bad entry rejects the whole move
// instead of being skipped. Five well-formed entries are too many and reject it as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientMessageSelection,
    ::testing::Values(
        SelectionCase{"OneEntry", R"([{"a":0,"r0":4,"c0":2,"r1":4,"c1":5}])",
                      std::vector<std::array<int, 5>>{{0, 4, 2, 4, 5}}},
        SelectionCase{"TwoEntries",
                      R"([{"a":2,"r0":1,"c0":2,"r1":4,"c1":2},{"c1":3,"r1":6,"c0":3,"r0":3,"a":1}])",
                      std::vector<std::array<int, 5>>{{2, 1, 2, 4, 2}, {1, 3, 3, 6, 3}}},
        SelectionCase{"Empty", "[]", std::vector<std::array<int, 5>>{}},
        SelectionCase{"NullIsNoSelection", "null", std::vector<std::array<int, 5>>{}},
        SelectionCase{"MissingEnd", R"([{"a":0,"r0":4,"c0":2,"r1":4}])", std::nullopt},
        SelectionCase{"StringAxis", R"([{"a":"0","r0":4,"c0":2,"r1":4,"c1":5}])", std::nullopt},
        SelectionCase{"NotAnArray", R"({"a":0})", std::nullopt},
        SelectionCase{"NumbersInside", "[1,2]", std::nullopt},
        SelectionCase{"MoreEntriesThanAxes",
                      R"([{"a":0,"r0":0,"c0":0,"r1":0,"c1":0},{"a":0,"r0":0,"c0":0,"r1":0,"c1":0},)"
                      R"({"a":0,"r0":0,"c0":0,"r1":0,"c1":0},{"a":0,"r0":0,"c0":0,"r1":0,"c1":0},)"
                      R"({"a":0,"r0":0,"c0":0,"r1":0,"c1":0}])",
                      std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

// Read judges form, not the board: -1 and 8 come through unchanged, so a caller cannot take a cell
// to be in range. Row 4294967296 is 2 to the power 32 and must be rejected; cut to 32 bits it
// would become row 0. An array as code is ignored in a move, but a number as code rejects a join.
// Case names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientMessageRead,
    ::testing::Values(
        ReadCase{"Create", R"({"t":"create"})", Kind::Create},
        ReadCase{"Join", R"({"t":"join","code":"ABCD"})", Kind::Join, "ABCD"},
        ReadCase{"Move", R"({"t":"move","r":3,"c":5})", Kind::Move, "", 3, 5},
        ReadCase{"Rematch", R"({"t":"rematch"})", Kind::Rematch},
        ReadCase{"AnyMemberOrderAndWhitespace", " { \"c\" : 7 , \"r\" : 0, \"t\" : \"move\" } ", Kind::Move,
                 "", 0, 7},
        ReadCase{"MoveWithoutCellIsMalformed", R"({"t":"move"})", std::nullopt},
        ReadCase{"MoveWithoutColumnIsMalformed", R"({"t":"move","r":3})", std::nullopt},
        ReadCase{"MoveWithNullRowIsMalformed", R"({"t":"move","r":null,"c":3})", std::nullopt},
        ReadCase{"MissingCodeReadsEmpty", R"({"t":"join"})", Kind::Join},
        ReadCase{"NullCountsAsMissing", R"({"t":"join","code":null})", Kind::Join},
        ReadCase{"OutOfRangeCellsAreStillRead", R"({"t":"move","r":-1,"c":8})", Kind::Move, "", -1, 8},
        ReadCase{"UnknownTypeIsAMessage", R"({"t":"chat","m":"hi"})", Kind::Other},
        ReadCase{"Hello", R"({"t":"hello","v":2})", Kind::Hello, "", 0, 0, 2},
        ReadCase{"HelloWithoutVersion", R"({"t":"hello"})", Kind::Hello},
        ReadCase{"HelloWithStringVersion", R"({"t":"hello","v":"2"})", std::nullopt},
        ReadCase{"Resume", R"({"t":"resume","token":"00ff"})", Kind::Resume, "", 0, 0, 0, "00ff"},
        ReadCase{"ResumeWithNumericToken", R"({"t":"resume","token":12})", std::nullopt},
        ReadCase{"Leave", R"({"t":"leave"})", Kind::Leave}, ReadCase{"Ping", R"({"t":"ping"})", Kind::Ping},
        ReadCase{"NoTypeIsAMessage", R"({"x":1})", Kind::Other},
        ReadCase{"TypeIsCaseSensitive", R"({"t":"MOVE","r":1})", Kind::Other},
        ReadCase{"UnknownMembersOfAnyTypeAreIgnored", R"({"t":"move","r":1,"c":2,"code":[1],"extra":{}})",
                 Kind::Move, "", 1, 2},
        ReadCase{"NotJson", R"({"t":"move",)", std::nullopt}, ReadCase{"Empty", "", std::nullopt},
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
