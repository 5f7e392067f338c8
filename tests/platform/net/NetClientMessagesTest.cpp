/*
 * Checks NetClient's message texts without a connection: the static builders must give exact JSON,
 * and the Read functions must turn server JSON into structs or into nothing. Many cases join raw
 * string pieces around a board made by the helper, so one wrong detail can be put into an
 * otherwise readable message. Together they fix the line between an absent member, which usually
 * falls back to an empty or zero value, and a wrong one, which makes the whole message unreadable.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client/services/NetClient.h"

namespace Zarvek::Client::Services {
namespace {

// Builds a JSON array of zeros with value at index 9. A board of nine cells or fewer has no such
// index, so value goes unused there, and zero cells give [].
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
    EXPECT_EQ(NetClient::HelloText(), R"({"t":"hello","v":2})");
    EXPECT_EQ(NetClient::ResumeText("3f9c"), R"({"t":"resume","token":"3f9c"})");
    EXPECT_EQ(NetClient::LeaveText(), R"({"t":"leave"})");
    EXPECT_EQ(NetClient::PingText(), R"({"t":"ping"})");
    // The five numbers of a Choice come out as a, r0, c0, r1 and c1, in that order. Without
    // choices the sel member is left out altogether, as in the calls above.
    const NetClient::Choice one[] = {{0, 4, 1, 4, 3}};
    EXPECT_EQ(NetClient::MoveText(4, 2, one),
              R"({"t":"move","r":4,"c":2,"sel":[{"a":0,"r0":4,"c0":1,"r1":4,"c1":3}]})");
    const NetClient::Choice two[] = {{0, 4, 1, 4, 3}, {3, 2, 4, 5, 1}};
    EXPECT_EQ(
        NetClient::MoveText(4, 2, two),
        R"({"t":"move","r":4,"c":2,"sel":[{"a":0,"r0":4,"c0":1,"r1":4,"c1":3},{"a":3,"r0":2,"c0":4,"r1":5,"c1":1}]})");
}

TEST(NetClientMessages, TheNewerServersMessagesAreRead) {
    // The state object is complete in itself, so the same text can be placed into start, resumed
    // and state messages.
    const std::string state =
        R"({"board":)" + Board(64) + R"(,"cur":"X","sx":4,"so":1,"over":false,"winner":""})";
    const auto start =
        NetClient::Start::Read(R"({"t":"start","you":"X","token":"00ff","state":)" + state + "}");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->token, "00ff");
    const auto resumed =
        NetClient::Resumed::Read(R"({"t":"resumed","you":"O","token":"b2e4","state":)" + state + "}");
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->you, "O");
    EXPECT_EQ(resumed->token, "b2e4");
    ASSERT_TRUE(resumed->state);
    EXPECT_EQ(resumed->state->sx, 4);
    const auto hello = NetClient::Hello::Read(R"({"t":"hello","v":2,"min":1})");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->v, 2);
    EXPECT_EQ(hello->min, 1);
    EXPECT_EQ(NetClient::Offer::Read(R"({"t":"offer","by":"them"})")->by, "them");

    // The members last, caps and combo stand beside the state object, not inside it.
    const auto move = NetClient::StateMsg::Read(
        R"({"t":"state","state":)" + state +
        R"(,"last":{"r":4,"c":2,"p":"X"},"caps":[{"a":0,"cells":[[4,2],[4,3],[4,4],[4,5]],"pts":4},{"a":2,"cells":[[2,2],[3,2],[4,2]],"pts":1}],"combo":true})");
    ASSERT_TRUE(move);
    ASSERT_TRUE(move->last);
    EXPECT_EQ(move->last->r, 4);
    EXPECT_EQ(move->last->c, 2);
    EXPECT_EQ(move->last->p, "X");
    ASSERT_EQ(move->caps.size(), 2u);
    EXPECT_EQ(move->caps[0].a, 0);
    EXPECT_EQ(move->caps[0].pts, 4);
    EXPECT_EQ(move->caps[0].cells,
              (std::vector<std::array<std::int32_t, 2>>{{4, 2}, {4, 3}, {4, 4}, {4, 5}}));
    EXPECT_EQ(move->caps[1].a, 2);
    EXPECT_TRUE(move->combo);

    // An old server's state says nothing about the move.
    const auto plain = NetClient::StateMsg::Read(R"({"t":"state","state":)" + state + "}");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->last);
    EXPECT_TRUE(plain->caps.empty());
    EXPECT_FALSE(plain->combo);

    // A report that cannot be shown makes the whole state unreadable.
    const std::string head = R"({"t":"state","state":)" + state;
    // The head stops before the outer closing brace and each tail supplies it, so these texts are
    // valid JSON and fail only on their content. An r of 8 is refused, as are an a of 4 and an
    // empty cells list. Unlike an absent sx in a state, an absent c in last is not read as 0.
    for (const std::string tail : {
             R"(,"last":{"r":8,"c":0}})",
             R"(,"last":{"r":0}})",
             R"(,"last":{"r":"0","c":0}})",
             R"(,"caps":[{"a":4,"cells":[[0,0]],"pts":1}]})",
             R"(,"caps":[{"a":0,"cells":[],"pts":1}]})",
             R"(,"caps":[{"a":0,"pts":1}]})",
             R"(,"caps":[{"a":0,"cells":[[0,0,1]],"pts":1}]})",
             R"(,"caps":[{"a":0,"cells":[[0,-1]],"pts":1}]})",
             R"(,"caps":[[0,0]]})",
             R"(,"combo":"yes"})",
         }) {
        EXPECT_FALSE(NetClient::StateMsg::Read(head + tail)) << tail;
    }
}

TEST(NetClientMessages, AnyTypedCodeBecomesOneWellFormedJoin) {
    EXPECT_EQ(NetClient::JoinText(R"(A"B\)"), R"({"t":"join","code":"A\"B\\"})");
    EXPECT_EQ(NetClient::JoinText("К\x01\n"), R"({"t":"join","code":"К\u0001\n"})");
    // These two bytes cannot occur in UTF-8, so what matters is that the built text still parses
    // as a message.
    const std::optional<NetClient::Msg> parsed = NetClient::Msg::Read(NetClient::JoinText("\xff\xfe"));
    ASSERT_TRUE(parsed) << "invalid UTF-8 is replaced, never sent raw";
    EXPECT_EQ(parsed->t, "join");
}

TEST(NetClientMessages, StartAndStateCarryTheWholeState) {
    // Index 9 gets -2, which shows both that the sign survives and that cells keep their position.
    const std::string state =
        R"({"board":)" + Board(64, -2) + R"(,"cur":"O","sx":3,"so":9,"over":true,"winner":"O"})";
    // The state comes first and t last here, so reading cannot depend on member order.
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

// An absent string or object stays empty, an absent number reads as 0 and an absent flag as false.
// Absence alone does not make these messages unreadable, so callers must check state and board
// before using them.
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

    // The unknown member extra is skipped, whatever it holds.
    const auto created =
        NetClient::Created::Read(R"({"you":"X","code":"QWER","t":"created","extra":[1,{}]})");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->code, "QWER");
    EXPECT_EQ(created->you, "X");
    EXPECT_EQ(NetClient::Err::Read(R"({"t":"err","m":"Комната не найдена"})")->m, "Комната не найдена");
    // An object without t still reads, with t left empty; a t of the wrong type does not.
    EXPECT_EQ(NetClient::Msg::Read(R"({"x":1})")->t, std::nullopt);
    EXPECT_EQ(NetClient::Msg::Read(R"({"t":"left"})")->t, "left");
}

TEST(NetClientMessages, UnreadableMessagesGiveNothing) {
    // Begins with a comma and closes the state object; the outer brace is added at each use.
    const std::string good = R"(,"cur":"X","sx":0,"so":0,"over":false})";
    // Boards of 63 and 0 cells are too short, and the cell values 3 and -3 are both out of range.
    // The remaining entries are long enough or have no board array, but give some member the wrong
    // JSON type.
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
    // A number is not converted into the string 1234; the message is refused.
    EXPECT_FALSE(NetClient::Created::Read(R"({"t":"created","code":1234})"));
    EXPECT_FALSE(NetClient::Err::Read(R"({"t":"err","m":{"text":"x"}})"));
}

// 64 is a lower bound, not an exact size: 63 cells are refused, while 70 are kept and not cut down
// to 64.
TEST(NetClientMessages, ABoardLongerThan64CellsIsReadWhole) {
    const auto update = NetClient::StateMsg::Read(R"({"t":"state","state":{"board":)" + Board(70) + "}}");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->state->board->size(), 70u);
}

} // namespace
} // namespace Zarvek::Client::Services
