#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/services/NetClient.h"

namespace Zarvek::Client::Services {
namespace {

std::string Board(int cells, int value = 0) {
    std::string out = "[";
    for (int i = 0; i < cells; ++i) {
        out += (i == 0 ? "" : ",") + std::to_string(i == 9 ? value : 0);
    }
    return out + "]";
}

TEST(NetClientMessages, ClientMessagesAreWrittenCompactlyInProtocolOrder) {
    EXPECT_EQ(NetClient::CreateText(), R"({"t":"create"})");
    EXPECT_EQ(NetClient::JoinText("ABCD"), R"({"t":"join","code":"ABCD"})");
    EXPECT_EQ(NetClient::MoveText(3, 5), R"({"t":"move","r":3,"c":5})");
    EXPECT_EQ(NetClient::MoveText(0, 7), R"({"t":"move","r":0,"c":7})");
    EXPECT_EQ(NetClient::RematchText(), R"({"t":"rematch"})");
}

TEST(NetClientMessages, AnyTypedCodeBecomesOneWellFormedJoin) {
    EXPECT_EQ(NetClient::JoinText(R"(A"B\)"), R"({"t":"join","code":"A\"B\\"})");
    EXPECT_EQ(NetClient::JoinText("К\x01\n"), R"({"t":"join","code":"К\u0001\n"})");
    const std::optional<NetClient::Msg> parsed = NetClient::Msg::Read(NetClient::JoinText("\xff\xfe"));
    ASSERT_TRUE(parsed) << "invalid UTF-8 is replaced, never sent raw";
    EXPECT_EQ(parsed->t, "join");
}

TEST(NetClientMessages, StartAndStateCarryTheWholeState) {
    const std::string state =
        R"({"board":)" + Board(64, -2) + R"(,"cur":"O","sx":3,"so":9,"over":true,"winner":"O"})";
    const auto start = NetClient::Start::Read(R"({"state":)" + state + R"(,"you":"O","t":"start"})");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->you, "O");
    ASSERT_TRUE(start->state);
    ASSERT_TRUE(start->state->board);
    ASSERT_EQ(start->state->board->size(), 64u);
    EXPECT_EQ((*start->state->board)[9], -2);
    EXPECT_EQ(start->state->cur, "O");
    EXPECT_EQ(start->state->sx, 3);
    EXPECT_EQ(start->state->so, 9);
    EXPECT_TRUE(start->state->over);
    EXPECT_EQ(start->state->winner, "O");

    const auto update = NetClient::StateMsg::Read(R"({"t":"state","state":)" + state + "}");
    ASSERT_TRUE(update);
    ASSERT_TRUE(update->state);
    EXPECT_EQ(update->state->board, start->state->board);
}

TEST(NetClientMessages, MissingMembersFollowTheReadingRules) {
    const auto start = NetClient::Start::Read(R"({"t":"start","state":{"board":)" + Board(64) + "}}");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->you, std::nullopt);
    ASSERT_TRUE(start->state);
    EXPECT_EQ(start->state->cur, std::nullopt);
    EXPECT_EQ(start->state->sx, 0);
    EXPECT_EQ(start->state->so, 0);
    EXPECT_FALSE(start->state->over);
    EXPECT_EQ(start->state->winner, std::nullopt);

    const auto bare = NetClient::Start::Read(R"({"t":"start"})");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->state) << "a start without a state: the flow shows its start error";
    const auto noBoard = NetClient::StateMsg::Read(R"({"t":"state","state":{"cur":"X"}})");
    ASSERT_TRUE(noBoard);
    ASSERT_TRUE(noBoard->state);
    EXPECT_FALSE(noBoard->state->board);

    const auto created =
        NetClient::Created::Read(R"({"you":"X","code":"QWER","t":"created","extra":[1,{}]})");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->code, "QWER");
    EXPECT_EQ(created->you, "X");
    EXPECT_EQ(NetClient::Err::Read(R"({"t":"err","m":"Комната не найдена"})")->m, "Комната не найдена");
    EXPECT_EQ(NetClient::Msg::Read(R"({"x":1})")->t, std::nullopt);
    EXPECT_EQ(NetClient::Msg::Read(R"({"t":"left"})")->t, "left");
}

TEST(NetClientMessages, UnreadableMessagesGiveNothing) {
    const std::string good = R"(,"cur":"X","sx":0,"so":0,"over":false})";
    const std::vector<std::string> states = {
        R"({"t":"state","state":{"board":)" + Board(63) + good + "}",
        R"({"t":"state","state":{"board":)" + Board(0) + good + "}",
        R"({"t":"state","state":{"board":)" + Board(64, 3) + good + "}",
        R"({"t":"state","state":{"board":)" + Board(64, -3) + good + "}",
        R"({"t":"state","state":{"board":)" + Board(64) + R"(,"sx":"1"}})",
        R"({"t":"state","state":{"board":)" + Board(64) + R"(,"over":1}})",
        R"({"t":"state","state":{"board":)" + Board(64) + R"(,"cur":2}})",
        R"({"t":"state","state":{"board":"full"}})",
        R"({"t":"state","state":[1,2]})",
        R"({"t":"state","state":)" + Board(64) + "}",
    };
    for (const std::string& text : states) {
        EXPECT_FALSE(NetClient::StateMsg::Read(text)) << text;
        EXPECT_FALSE(NetClient::Start::Read(text)) << text;
    }
    for (const char* text : {"", "not json", "[]", "\"state\"", "7", R"({"t":5})", R"({"t":["start"]})"}) {
        EXPECT_FALSE(NetClient::Msg::Read(text)) << text;
    }
    EXPECT_FALSE(NetClient::Created::Read(R"({"t":"created","code":1234})"));
    EXPECT_FALSE(NetClient::Err::Read(R"({"t":"err","m":{"text":"x"}})"));
}

TEST(NetClientMessages, ABoardLongerThan64CellsIsReadWhole) {
    const auto update = NetClient::StateMsg::Read(R"({"t":"state","state":{"board":)" + Board(70) + "}}");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->state->board->size(), 70u);
}

} // namespace
} // namespace Zarvek::Client::Services
