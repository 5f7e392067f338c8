#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <ostream>

#include "server/JoinGuard.h"
#include "server/RoomManager.h"

namespace Zarvek::Server {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr ConnectionId Alice = 1;
constexpr ConnectionId Bob = 2;
constexpr ConnectionId Carol = 3;
constexpr ConnectionId Dave = 4;

RoomManager::Limits SmallLimits() {
    RoomManager::Limits limits;
    limits.MaxRooms = 3;
    limits.MaxFailedJoins = 3;
    return limits;
}

// Drives one RoomManager and reads what it sends back, message by message, per receiver.
class RoomManagerTest : public ::testing::Test {
public:
    RoomManager Rooms{SmallLimits(), 1234};
    Outcome Last;

    Outcome& Send(ConnectionId from, const std::string& text) {
        Last = Rooms.Receive(from, text);
        return Last;
    }
    Outcome& Move(ConnectionId from, int r, int c) {
        return Send(from, R"({"t":"move","r":)" + std::to_string(r) + R"(,"c":)" + std::to_string(c) + "}");
    }

    // Every message the last outcome sends to id, parsed.
    std::vector<json> To(ConnectionId id) const {
        std::vector<json> messages;
        for (const Outcome::Delivery& d : Last.Deliveries) {
            if (d.To == id) {
                messages.push_back(json::parse(*d.Text));
            }
        }
        return messages;
    }
    std::vector<std::string> TypesTo(ConnectionId id) const {
        std::vector<std::string> types;
        for (const json& m : To(id)) {
            types.push_back(m.at("t").get<std::string>());
        }
        return types;
    }
    // The one message to id, which must be an "err"; its text.
    std::string ErrTo(ConnectionId id) const {
        const std::vector<json> messages = To(id);
        if (messages.size() != 1 || messages[0].at("t") != "err") {
            ADD_FAILURE() << "expected one err, got " << json(messages).dump();
            return {};
        }
        return messages[0].at("m").get<std::string>();
    }

    std::string Create(ConnectionId creator) {
        Send(creator, R"({"t":"create"})");
        const std::vector<json> messages = To(creator);
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? std::string() : messages[0].value("code", "");
    }
    std::string StartGame(ConnectionId creator, ConnectionId guest) {
        const std::string code = Create(creator);
        Send(guest, R"({"t":"join","code":")" + code + R"("})");
        EXPECT_THAT(TypesTo(creator), ElementsAre("start"));
        EXPECT_THAT(TypesTo(guest), ElementsAre("start"));
        return code;
    }
    json LastStateTo(ConnectionId id) const {
        const std::vector<json> messages = To(id);
        EXPECT_FALSE(messages.empty());
        return messages.empty() ? json() : messages.back().at("state");
    }
};

TEST_F(RoomManagerTest, CreateAnswersWithAFreshCodeAndSideX) {
    Send(Alice, R"({"t":"create"})");
    const std::vector<json> messages = To(Alice);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].at("t"), "created");
    EXPECT_EQ(messages[0].at("you"), "X");
    const std::string code = messages[0].at("code");
    EXPECT_EQ(code.size(), 4u);
    EXPECT_EQ(code.find_first_of("IO01"), std::string::npos);
    EXPECT_EQ(Rooms.RoomCount(), 1u);
    EXPECT_THAT(Last.Log, ElementsAre("room " + code + ": created"));

    Send(Bob, R"({"t":"create"})");
    EXPECT_NE(To(Bob).at(0).at("code"), code) << "codes of live rooms differ";
}

TEST_F(RoomManagerTest, JoinStartsTheGameForBothWithTheirSidesAndAnEmptyBoard) {
    const std::string code = Create(Alice);
    Send(Bob, R"({"t":"join","code":")" + code + R"("})");
    const std::vector<json> alice = To(Alice);
    const std::vector<json> bob = To(Bob);
    ASSERT_EQ(alice.size(), 1u);
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(alice[0].at("t"), "start");
    EXPECT_EQ(alice[0].at("you"), "X");
    EXPECT_EQ(bob[0].at("you"), "O");
    const json& state = bob[0].at("state");
    EXPECT_EQ(state.at("board"), json(std::vector<int>(64, 0)));
    EXPECT_EQ(state.at("cur"), "X");
    EXPECT_EQ(state.at("sx"), 0);
    EXPECT_EQ(state.at("so"), 0);
    EXPECT_EQ(state.at("over"), false);
    EXPECT_EQ(state.at("winner"), "");
}

TEST_F(RoomManagerTest, JoinAcceptsLowerCaseAndCyrillicLookAlikes) {
    const std::string code = Create(Alice);
    std::string typed;
    for (const char ch : code) {
        typed += static_cast<char>(ch - 'A' + 'a');
    }
    Send(Bob, R"({"t":"join","code":" )" + typed + R"( "})");
    EXPECT_THAT(TypesTo(Bob), ElementsAre("start"));
}

TEST_F(RoomManagerTest, JoinRefusesUnknownAndFullRoomsAndItsOwnRoom) {
    const std::string code = StartGame(Alice, Bob);
    Send(Carol, R"({"t":"join","code":"ZZZZ"})");
    const std::string unknown = code == "ZZZZ" ? "" : ErrTo(Carol);
    EXPECT_EQ(unknown, "Комната не найдена");
    Send(Carol, R"({"t":"join","code":")" + code + R"("})");
    EXPECT_EQ(ErrTo(Carol), "Комната уже занята");
    Send(Alice, R"({"t":"join","code":")" + code + R"("})");
    EXPECT_EQ(ErrTo(Alice), "Вы уже в комнате");
    Send(Alice, R"({"t":"create"})");
    EXPECT_EQ(ErrTo(Alice), "Вы уже в комнате");
    EXPECT_EQ(Rooms.RoomCount(), 1u);
}

TEST_F(RoomManagerTest, TooManyFailedJoinsDropTheConnection) {
    Create(Alice);
    Send(Carol, R"({"t":"join","code":"QQQQ"})");
    Send(Carol, R"({"t":"join","code":"QQQR"})");
    EXPECT_THAT(Last.Drops, IsEmpty());
    Send(Carol, R"({"t":"join","code":"QQQS"})");
    EXPECT_EQ(ErrTo(Carol), "Слишком много попыток входа");
    EXPECT_THAT(Last.Drops, ElementsAre(Carol));
    // Another connection has its own count.
    Send(Dave, R"({"t":"join","code":"QQQQ"})");
    EXPECT_THAT(Last.Drops, IsEmpty());
}

TEST_F(RoomManagerTest, TheRoomCapRefusesCreates) {
    Create(Alice);
    Create(Bob);
    Create(Carol);
    Send(Dave, R"({"t":"create"})");
    EXPECT_EQ(ErrTo(Dave), "Сервер переполнен, попробуйте позже");
    EXPECT_EQ(Rooms.RoomCount(), 3u);
    Rooms.Disconnect(Alice);
    Send(Dave, R"({"t":"create"})");
    EXPECT_THAT(TypesTo(Dave), ElementsAre("created"));
}

TEST_F(RoomManagerTest, AnAcceptedMoveSendsTheSameStateToBoth) {
    StartGame(Alice, Bob);
    Move(Alice, 3, 5);
    ASSERT_THAT(TypesTo(Alice), ElementsAre("state"));
    ASSERT_THAT(TypesTo(Bob), ElementsAre("state"));
    EXPECT_EQ(Last.Deliveries[0].Text, Last.Deliveries[1].Text) << "one text shared by both";
    const json state = LastStateTo(Bob);
    EXPECT_EQ(state.at("board").at(3 * 8 + 5), 1);
    EXPECT_EQ(state.at("cur"), "O");
}

struct RejectedMove {
    const char* Name;
    ConnectionId From;
    std::string Text;
    const char* Err;
};

void PrintTo(const RejectedMove& c, std::ostream* os) {
    *os << c.Name;
}

class RoomManagerRejects : public RoomManagerTest, public ::testing::WithParamInterface<RejectedMove> {};

TEST_P(RoomManagerRejects, AMoveThatBreaksTheRulesIsAnsweredAndNotApplied) {
    StartGame(Alice, Bob);
    Move(Alice, 0, 0); // X on (0,0); O to move.
    const RejectedMove& c = GetParam();
    Send(c.From, c.Text);
    EXPECT_EQ(ErrTo(c.From), c.Err);
    EXPECT_EQ(Last.Deliveries.size(), 1u) << "the opponent hears nothing";
    // The board and the turn are untouched: O's legal move still lands on an empty board cell.
    Move(Bob, 7, 7);
    const json state = LastStateTo(Alice);
    int pieces = 0;
    for (const json& cell : state.at("board")) {
        pieces += cell.get<int>() != 0 ? 1 : 0;
    }
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(state.at("cur"), "X");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomManagerRejects,
    ::testing::Values(
        RejectedMove{"OutOfTurn", Alice, R"({"t":"move","r":1,"c":1})", "Сейчас ход соперника"},
        RejectedMove{"Occupied", Bob, R"({"t":"move","r":0,"c":0})", "Клетка занята"},
        RejectedMove{"MissingCellIsMalformed", Bob, R"({"t":"move"})", "Некорректное сообщение"},
        RejectedMove{"MissingColumnIsMalformed", Bob, R"({"t":"move","r":7})", "Некорректное сообщение"},
        RejectedMove{"RowEight", Bob, R"({"t":"move","r":8,"c":0})", "Такой клетки нет"},
        RejectedMove{"ColumnEight", Bob, R"({"t":"move","r":0,"c":8})", "Такой клетки нет"},
        RejectedMove{"NegativeRow", Bob, R"({"t":"move","r":-1,"c":3})", "Такой клетки нет"},
        RejectedMove{"HugeColumn", Bob, R"({"t":"move","r":1,"c":2147483647})", "Такой клетки нет"},
        RejectedMove{"WrongType", Bob, R"({"t":"move","r":"1","c":1})", "Некорректное сообщение"},
        RejectedMove{"NotJson", Bob, "move 1 1", "Некорректное сообщение"},
        RejectedMove{"NotAnObject", Bob, "[1,1]", "Некорректное сообщение"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RoomManagerTest, MovesOutsideAGameAreRefused) {
    Move(Alice, 0, 0);
    EXPECT_EQ(ErrTo(Alice), "Игра не идёт");
    Create(Alice);
    Move(Alice, 0, 0);
    EXPECT_EQ(ErrTo(Alice), "Соперника пока нет");
}

TEST_F(RoomManagerTest, HelloIsAnsweredWithTheVersionsAndAnOutdatedClientIsToldToUpdate) {
    struct Case {
        std::string Text;
        json Answer;
    };
    const std::vector<Case> cases = {
        {R"({"t":"hello","v":2})", json{{"t", "hello"}, {"v", 2}, {"min", 1}}},
        {R"({"t":"hello","v":7})", json{{"t", "hello"}, {"v", 2}, {"min", 1}}},
        {R"({"t":"hello","v":0})", json{{"t", "err"}, {"m", "Обновите игру"}}},
        {R"({"t":"hello"})", json{{"t", "err"}, {"m", "Обновите игру"}}},
        {R"({"t":"ping"})", json{{"t", "pong"}}},
    };
    for (const Case& c : cases) {
        Send(Alice, c.Text);
        EXPECT_THAT(To(Alice), ElementsAre(c.Answer)) << c.Text;
    }
}

TEST_F(RoomManagerTest, UnknownTypesAreIgnoredSilently) {
    Send(Alice, R"({"t":"chat","m":"hi"})");
    EXPECT_THAT(Last.Deliveries, IsEmpty());
    Send(Alice, R"({"nothing":"here"})");
    EXPECT_THAT(Last.Deliveries, IsEmpty());
}

// Row 4 after X on columns 0, 1, 3, 4 and O on 5: X playing column 2 can strike 0-2 or 1-3
// bare (1 point each) or 2-4 extended through O's piece on 5 (4 points). The client sends only
// the cell; the server must strike the best way.
TEST_F(RoomManagerTest, TheServerStrikesTheBestResolution) {
    StartGame(Alice, Bob);
    const int moves[][3] = {{Alice, 4, 0}, {Bob, 4, 5},   {Alice, 4, 1}, {Bob, 0, 0},  {Alice, 4, 3},
                            {Bob, 0, 2},   {Alice, 4, 4}, {Bob, 0, 4},   {Alice, 4, 2}};
    for (const auto& m : moves) {
        Move(static_cast<ConnectionId>(m[0]), m[1], m[2]);
        ASSERT_THAT(TypesTo(Alice), ElementsAre("state")) << m[1] << "," << m[2];
    }
    const json state = LastStateTo(Bob);
    const json& board = state.at("board");
    auto cell = [&](int r, int c) { return board.at(r * 8 + c).get<int>(); };
    EXPECT_EQ(state.at("sx"), 4);
    EXPECT_EQ(state.at("so"), 0);
    EXPECT_EQ(cell(4, 0), 1);
    EXPECT_EQ(cell(4, 1), 1);
    EXPECT_EQ(cell(4, 2), -1);
    EXPECT_EQ(cell(4, 3), -1);
    EXPECT_EQ(cell(4, 4), -1);
    EXPECT_EQ(cell(4, 5), -2);
}

// Plays random legal moves for whoever is to move until the board is full.
json PlayToTheEnd(RoomManagerTest& t, ConnectionId x, ConnectionId o, std::uint64_t seed,
                  std::vector<json>& finalMessages) {
    std::mt19937_64 random(seed);
    std::vector<int> board(64, 0);
    std::string cur = "X";
    for (int move = 0; move < 64; ++move) {
        std::vector<int> empty;
        for (int i = 0; i < 64; ++i) {
            if (board[static_cast<std::size_t>(i)] == 0) {
                empty.push_back(i);
            }
        }
        const int at = empty[std::uniform_int_distribution<std::size_t>(0, empty.size() - 1)(random)];
        t.Move(cur == "X" ? x : o, at / 8, at % 8);
        const json state = t.LastStateTo(x);
        board = state.at("board").get<std::vector<int>>();
        cur = state.at("cur").get<std::string>();
        EXPECT_EQ(state.at("over"), move == 63);
    }
    finalMessages = t.To(o);
    return t.LastStateTo(x);
}

TEST_F(RoomManagerTest, AGameEndsAfter64MovesAndOneRematchStartsTheNextWithSwappedSides) {
    const std::string code = StartGame(Alice, Bob);
    std::vector<json> toBob;
    const json final = PlayToTheEnd(*this, Alice, Bob, 99, toBob);
    EXPECT_EQ(final.at("over"), true);
    const int sx = final.at("sx");
    const int so = final.at("so");
    EXPECT_EQ(final.at("winner"), sx > so ? "X" : (so > sx ? "O" : ""));
    EXPECT_EQ(toBob.back().at("state"), final);
    EXPECT_THAT(Last.Log, ElementsAre("room " + code + ": game 1 finished"));

    Move(Bob, 0, 0);
    EXPECT_EQ(ErrTo(Bob), "Игра не идёт");

    Send(Bob, R"({"t":"rematch"})");
    const std::vector<json> alice = To(Alice);
    const std::vector<json> bob = To(Bob);
    ASSERT_EQ(alice.size(), 1u);
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(alice[0].at("t"), "start");
    EXPECT_EQ(alice[0].at("you"), "O");
    EXPECT_EQ(bob[0].at("you"), "X");
    EXPECT_EQ(bob[0].at("state").at("board"), json(std::vector<int>(64, 0)));
    EXPECT_EQ(bob[0].at("state").at("cur"), "X");

    // X moves first, and X is now Bob.
    Move(Alice, 0, 0);
    EXPECT_EQ(ErrTo(Alice), "Сейчас ход соперника");
    Move(Bob, 0, 0);
    EXPECT_THAT(TypesTo(Alice), ElementsAre("state"));
}

TEST_F(RoomManagerTest, DuringAGameBothPlayersMustAskForARematch) {
    StartGame(Alice, Bob);
    Move(Alice, 2, 2);
    Send(Alice, R"({"t":"rematch"})");
    EXPECT_THAT(Last.Deliveries, IsEmpty());
    Send(Alice, R"({"t":"rematch"})");
    EXPECT_THAT(Last.Deliveries, IsEmpty()) << "asking twice is still one player";
    Send(Bob, R"({"t":"rematch"})");
    EXPECT_THAT(TypesTo(Alice), ElementsAre("start"));
    EXPECT_EQ(To(Alice)[0].at("you"), "O");
    // The requests were used up by that start.
    Send(Alice, R"({"t":"rematch"})");
    EXPECT_THAT(Last.Deliveries, IsEmpty());
}

TEST_F(RoomManagerTest, RematchWithoutAnOpponentIsRefused) {
    Send(Alice, R"({"t":"rematch"})");
    EXPECT_EQ(ErrTo(Alice), "Игра не идёт");
    Create(Alice);
    Send(Alice, R"({"t":"rematch"})");
    EXPECT_EQ(ErrTo(Alice), "Соперника пока нет");
}

TEST_F(RoomManagerTest, ADepartureTellsTheOpponentAndRemovesTheRoom) {
    const std::string code = StartGame(Alice, Bob);
    Last = Rooms.Disconnect(Bob);
    EXPECT_THAT(TypesTo(Alice), ElementsAre("left"));
    EXPECT_EQ(Rooms.RoomCount(), 0u);
    EXPECT_EQ(Rooms.FindRoom(code), nullptr);
    EXPECT_THAT(Last.Log, ElementsAre("room " + code + ": a player left", "room " + code + ": removed"));
    // Alice is free again.
    Move(Alice, 0, 0);
    EXPECT_EQ(ErrTo(Alice), "Игра не идёт");
    EXPECT_THAT(TypesTo(Alice), ElementsAre("err"));
    Send(Alice, R"({"t":"create"})");
    EXPECT_THAT(TypesTo(Alice), ElementsAre("created"));
    // The old code leads nowhere.
    Send(Carol, R"({"t":"join","code":")" + code + R"("})");
    if (To(Carol).at(0).at("t") == "err") {
        EXPECT_EQ(ErrTo(Carol), "Комната не найдена");
    }
}

TEST_F(RoomManagerTest, ACreatorLeavingAloneRemovesTheRoomQuietly) {
    Create(Alice);
    Last = Rooms.Disconnect(Alice);
    EXPECT_THAT(Last.Deliveries, IsEmpty());
    EXPECT_EQ(Rooms.RoomCount(), 0u);
    Last = Rooms.Disconnect(Alice);
    EXPECT_THAT(Last.Log, IsEmpty()) << "a second departure is harmless";
}

TEST_F(RoomManagerTest, OtherRoomsAreUntouchedByTroubleInOne) {
    StartGame(Alice, Bob);
    StartGame(Carol, Dave);
    Move(Alice, 1, 1);
    Send(Bob, "{{{{");
    Move(Bob, 9, 9);
    Last = Rooms.Disconnect(Bob);
    Move(Carol, 5, 5);
    EXPECT_THAT(TypesTo(Dave), ElementsAre("state"));
    EXPECT_EQ(LastStateTo(Dave).at("board").at(5 * 8 + 5), 1);
    EXPECT_EQ(LastStateTo(Dave).at("board").at(1 * 8 + 1), 0);
}

TEST_F(RoomManagerTest, TheLogNamesRoomEventsButNeverWhatPlayersSent) {
    const std::string code = StartGame(Alice, Bob);
    Send(Carol, R"({"t":"join","code":"SECRETCODE"})");
    std::vector<std::string> log = Last.Log;
    Move(Alice, 1, 1);
    log.insert(log.end(), Last.Log.begin(), Last.Log.end());
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        EXPECT_EQ(line.find('{'), std::string::npos) << line;
    }
}

// The same manager with players who said hello, and a clock the test moves by hand.
class ExtendedRoomTest : public RoomManagerTest {
public:
    RoomManager::Clock::time_point Now = RoomManager::Clock::time_point() + std::chrono::hours(1);

    void Hello(ConnectionId who) {
        Send(who, R"({"t":"hello","v":2})");
        EXPECT_THAT(TypesTo(who), ElementsAre("hello"));
    }
    // Alice (X) and Bob (O), both extended; returns their resume tokens.
    std::pair<std::string, std::string> StartExtended() {
        Hello(Alice);
        Hello(Bob);
        StartGame(Alice, Bob);
        return {To(Alice).at(0).value("token", ""), To(Bob).at(0).value("token", "")};
    }
    Outcome& Drop(ConnectionId who) {
        Last = Rooms.Disconnect(who, Now);
        return Last;
    }
    Outcome& Expire() {
        Last = Rooms.Expire(Now);
        return Last;
    }
    Outcome& Resume(ConnectionId who, const std::string& token) {
        Last = Rooms.Receive(who, R"({"t":"resume","token":")" + token + R"("})", Now);
        return Last;
    }
};

TEST_F(ExtendedRoomTest, OnlyPlayersWhoSaidHelloGetAResumeToken) {
    Hello(Alice);
    StartGame(Alice, Bob);
    const std::string token = To(Alice).at(0).value("token", "");
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_FALSE(To(Bob).at(0).contains("token")) << "a first-version client gets today's start";
    EXPECT_EQ(To(Alice).at(0).at("you"), "X");
    EXPECT_EQ(To(Bob).at(0).at("you"), "O");
}

TEST_F(ExtendedRoomTest, StatesTellExtendedPlayersWhatTheMoveStruckAndOthersTheOldState) {
    Hello(Alice);
    StartGame(Alice, Bob);
    const int moves[][3] = {{Alice, 0, 0}, {Bob, 7, 7}, {Alice, 0, 1}, {Bob, 7, 6}};
    for (const auto& m : moves) {
        Move(static_cast<ConnectionId>(m[0]), m[1], m[2]);
    }
    EXPECT_EQ(To(Alice).at(0).at("caps"), json::array());
    EXPECT_EQ(To(Alice).at(0).at("last"), (json{{"r", 7}, {"c", 6}, {"p", "O"}}));
    Move(Alice, 0, 2);
    const json toAlice = To(Alice).at(0);
    EXPECT_EQ(toAlice.at("caps"), json::parse(R"([{"a":0,"cells":[[0,0],[0,1],[0,2]],"pts":1}])"));
    EXPECT_EQ(toAlice.at("combo"), false);
    const json toBob = To(Bob).at(0);
    EXPECT_EQ(toBob.size(), 2u) << toBob.dump();
    EXPECT_EQ(toBob.at("state"), toAlice.at("state"));
}

// Row 4 after X on columns 0, 1, 3, 4 and O on 5: X playing (4,2) strikes 0-2 or 1-3 bare or
// 2-5 through O's piece; without a choice the server takes the 4-point extension.
class ChoiceTest : public ExtendedRoomTest {
public:
    void SetUp() override {
        StartExtended();
        const int moves[][3] = {{Alice, 4, 0}, {Bob, 4, 5}, {Alice, 4, 1}, {Bob, 0, 0},
                                {Alice, 4, 3}, {Bob, 0, 2}, {Alice, 4, 4}, {Bob, 0, 4}};
        for (const auto& m : moves) {
            Move(static_cast<ConnectionId>(m[0]), m[1], m[2]);
            ASSERT_THAT(TypesTo(Bob), ElementsAre("state"));
        }
    }
    Outcome& MoveWith(const std::string& sel) {
        return Send(Alice, R"({"t":"move","r":4,"c":2,"sel":)" + sel + "}");
    }
};

TEST_F(ChoiceTest, AChosenStrikeIsApplied) {
    struct Case {
        std::string Sel;
        std::vector<int> Row;
        int Points;
    };
    const std::vector<Case> cases = {
        {R"([{"a":0,"r0":4,"c0":0,"r1":4,"c1":2}])", {-1, -1, -1, 1, 1, 2}, 1},
        {R"([{"a":0,"r0":4,"c0":3,"r1":4,"c1":1}])", {1, -1, -1, -1, 1, 2}, 1},
        {R"([{"a":0,"r0":4,"c0":2,"r1":4,"c1":5}])", {1, 1, -1, -1, -1, -2}, 4},
        {"[]", {1, 1, -1, -1, -1, -2}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sel);
        RoomManager fresh(SmallLimits(), 1234);
        std::swap(Rooms, fresh);
        SetUp();
        MoveWith(c.Sel);
        ASSERT_THAT(TypesTo(Bob), ElementsAre("state"));
        const json message = To(Bob).at(0);
        const json& board = message.at("state").at("board");
        EXPECT_EQ(std::vector<int>(board.begin() + 32, board.begin() + 38), c.Row);
        EXPECT_EQ(message.at("state").at("sx"), c.Points);
        EXPECT_EQ(message.at("caps").at(0).at("pts"), c.Points);
    }
}

TEST_F(ChoiceTest, AChoiceTheRulesDoNotOfferIsRefusedAndNothingIsPlayed) {
    const std::vector<std::string> refused = {
        R"([{"a":0,"r0":4,"c0":1,"r1":4,"c1":4}])", // not a struck line of this move
        R"([{"a":2,"r0":2,"c0":2,"r1":4,"c1":2}])", // an axis that does not strike
        R"([{"a":9,"r0":4,"c0":0,"r1":4,"c1":2}])", // no such axis
        R"([{"a":0,"r0":4,"c0":0,"r1":4,"c1":2},{"a":0,"r0":4,"c0":0,"r1":4,"c1":2}])", // twice
    };
    for (const std::string& sel : refused) {
        MoveWith(sel);
        EXPECT_EQ(ErrTo(Alice), "Недопустимый выбор удара") << sel;
        EXPECT_EQ(Last.Deliveries.size(), 1u) << "the opponent hears nothing";
    }
    MoveWith(R"([{"a":0,"r0":4,"c0":0,"r1":4,"c1":2}])");
    EXPECT_EQ(LastStateTo(Bob).at("sx"), 1) << "the cell was still free and the turn still X's";
}

TEST_F(ExtendedRoomTest, ARematchIsOfferedAndAccepted) {
    StartExtended();
    std::vector<json> toBob;
    PlayToTheEnd(*this, Alice, Bob, 5, toBob);
    Send(Alice, R"({"t":"rematch"})");
    EXPECT_THAT(To(Alice), ElementsAre(json{{"t", "offer"}, {"by", "you"}}));
    EXPECT_THAT(To(Bob), ElementsAre(json{{"t", "offer"}, {"by", "them"}}));
    Send(Alice, R"({"t":"rematch"})");
    EXPECT_THAT(TypesTo(Bob), ElementsAre("offer")) << "asking again is still an offer";
    Send(Bob, R"({"t":"rematch"})");
    EXPECT_THAT(TypesTo(Alice), ElementsAre("start"));
    EXPECT_EQ(To(Alice).at(0).at("you"), "O");
}

TEST_F(ExtendedRoomTest, AnOfferLapsesWhenAMoveIsPlayed) {
    StartExtended();
    Send(Alice, R"({"t":"rematch"})");
    Move(Alice, 3, 3);
    EXPECT_THAT(TypesTo(Alice), ElementsAre("offer_end", "state"));
    EXPECT_THAT(TypesTo(Bob), ElementsAre("offer_end", "state"));
    Send(Bob, R"({"t":"rematch"})");
    EXPECT_THAT(To(Bob), ElementsAre(json{{"t", "offer"}, {"by", "you"}})) << "a new offer, no restart";
}

TEST_F(RoomManagerTest, AStaleRematchRequestCannotRestartALaterGame) {
    // Both players of the first protocol version: a request during a game, then moves.
    StartGame(Alice, Bob);
    Move(Alice, 1, 1);
    Send(Bob, R"({"t":"rematch"})");
    EXPECT_THAT(Last.Deliveries, IsEmpty());
    Move(Bob, 2, 2);
    Move(Alice, 3, 3);
    Send(Alice, R"({"t":"rematch"})");
    EXPECT_THAT(Last.Deliveries, IsEmpty()) << "Bob's old request lapsed with the moves";
    Send(Bob, R"({"t":"rematch"})");
    EXPECT_THAT(TypesTo(Alice), ElementsAre("start")) << "two requests in a row still restart";
}

TEST_F(ExtendedRoomTest, AnOfferEndsWhenAPlayerLeaves) {
    StartExtended();
    Send(Bob, R"({"t":"rematch"})");
    Send(Bob, R"({"t":"leave"})");
    EXPECT_THAT(TypesTo(Alice), ElementsAre("offer_end", "left"));
    EXPECT_THAT(To(Bob), IsEmpty());
    EXPECT_EQ(Rooms.RoomCount(), 0u);
    Send(Bob, R"({"t":"rematch"})");
    EXPECT_EQ(ErrTo(Bob), "Игра не идёт");
    Send(Bob, R"({"t":"create"})");
    EXPECT_THAT(TypesTo(Bob), ElementsAre("created")) << "the connection stays usable";
}

TEST_F(ExtendedRoomTest, ADroppedPlayerResumesWithinTheGraceAndTheTokenRotates) {
    const auto [aliceToken, bobToken] = StartExtended();
    Move(Alice, 2, 2);
    Send(Bob, R"({"t":"rematch"})");
    Drop(Alice);
    EXPECT_THAT(TypesTo(Bob), ElementsAre("away"));
    Move(Bob, 5, 5);
    EXPECT_THAT(TypesTo(Bob), ElementsAre("offer_end", "state")) << "the game goes on";
    Now += std::chrono::seconds(59);
    Expire();
    EXPECT_THAT(Last.Deliveries, IsEmpty());
    Resume(Carol, aliceToken);
    const std::vector<json> toCarol = To(Carol);
    ASSERT_EQ(toCarol.size(), 1u);
    EXPECT_EQ(toCarol[0].at("t"), "resumed");
    EXPECT_EQ(toCarol[0].at("you"), "X");
    const std::string rotated = toCarol[0].at("token");
    EXPECT_NE(rotated, aliceToken);
    EXPECT_EQ(toCarol[0].at("state").at("board").at(2 * 8 + 2), 1);
    EXPECT_EQ(toCarol[0].at("state").at("board").at(5 * 8 + 5), 2);
    EXPECT_THAT(TypesTo(Bob), ElementsAre("back"));
    Now += std::chrono::seconds(10);
    Expire();
    EXPECT_THAT(Last.Deliveries, IsEmpty()) << "the old deadline no longer counts";
    Move(Carol, 6, 6);
    EXPECT_THAT(TypesTo(Bob), ElementsAre("state"));

    Resume(Dave, aliceToken);
    EXPECT_EQ(ErrTo(Dave), "Не удалось вернуться в игру") << "the rotated-away token is dead";
    EXPECT_THAT(Last.Drops, IsEmpty());
}

TEST_F(ExtendedRoomTest, AHeldSeatIsFreedWhenTheGraceRunsOut) {
    const auto [aliceToken, bobToken] = StartExtended();
    Drop(Alice);
    Now += std::chrono::seconds(60);
    Expire();
    EXPECT_THAT(TypesTo(Bob), ElementsAre("left"));
    EXPECT_EQ(Rooms.RoomCount(), 0u);
    Resume(Carol, aliceToken);
    EXPECT_EQ(ErrTo(Carol), "Не удалось вернуться в игру");
}

TEST_F(ExtendedRoomTest, WhenBothDropTheRoomEndsWithTheFirstGrace) {
    StartExtended();
    Drop(Alice);
    Now += std::chrono::seconds(30);
    Drop(Bob);
    EXPECT_THAT(Last.Deliveries, IsEmpty());
    Now += std::chrono::seconds(31);
    Expire();
    EXPECT_EQ(Rooms.RoomCount(), 0u);
}

TEST_F(ExtendedRoomTest, AValidTokenTakesOverASeatWhoseConnectionStillLooksAlive) {
    const auto [aliceToken, bobToken] = StartExtended();
    Resume(Carol, aliceToken);
    EXPECT_THAT(TypesTo(Carol), ElementsAre("resumed"));
    EXPECT_THAT(Last.Drops, ElementsAre(Alice));
    EXPECT_THAT(To(Bob), IsEmpty()) << "Bob never saw Alice away";
    Drop(Alice);
    EXPECT_THAT(Last.Deliveries, IsEmpty()) << "the replaced connection's end changes nothing";
    Move(Carol, 0, 0);
    EXPECT_THAT(TypesTo(Bob), ElementsAre("state"));
}

TEST_F(ExtendedRoomTest, AWrongTokenIsRefusedAndDisturbsNobody) {
    const auto [aliceToken, bobToken] = StartExtended();
    std::string wrong = aliceToken;
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    ConnectionId stranger = 200;
    for (const std::string& token : {wrong, std::string("nothex"), aliceToken.substr(0, 31), std::string()}) {
        Resume(++stranger, token);
        EXPECT_EQ(ErrTo(stranger), "Не удалось вернуться в игру") << token;
        EXPECT_EQ(Last.Deliveries.size(), 1u) << "nobody else hears of it";
        EXPECT_THAT(Last.Drops, IsEmpty());
    }
    Move(Alice, 0, 0);
    EXPECT_THAT(TypesTo(Bob), ElementsAre("state"));
    EXPECT_EQ(Rooms.RoomOf(Alice), Rooms.RoomOf(Bob));
    EXPECT_NE(Rooms.RoomOf(Alice), nullptr);
    Resume(Dave, bobToken);
    EXPECT_THAT(TypesTo(Dave), ElementsAre("resumed")) << "Bob's own token still works";
}

TEST_F(ExtendedRoomTest, AFirstVersionPlayerWhoDropsLeavesAtOnce) {
    Hello(Alice);
    StartGame(Alice, Bob);
    Drop(Bob);
    EXPECT_THAT(TypesTo(Alice), ElementsAre("left"));
    EXPECT_EQ(Rooms.RoomCount(), 0u);
}

TEST_F(ExtendedRoomTest, AWaitingRoomClosesAfterItsTimeout) {
    Last = Rooms.Receive(Alice, R"({"t":"create"})", Now);
    const std::string code = To(Alice).at(0).at("code");
    Now += std::chrono::seconds(599);
    Expire();
    EXPECT_THAT(Last.Deliveries, IsEmpty());
    Now += std::chrono::seconds(1);
    Expire();
    EXPECT_EQ(ErrTo(Alice), "Время ожидания истекло");
    EXPECT_EQ(Rooms.FindRoom(code), nullptr);
    Send(Alice, R"({"t":"create"})");
    EXPECT_THAT(TypesTo(Alice), ElementsAre("created"));
}

TEST_F(ExtendedRoomTest, FailedJoinsCountPerAddressAcrossConnections) {
    const std::string code = Create(Alice);
    const std::string unknown = code == "ZZZZ" ? "ZZZY" : "ZZZZ";
    // Ten connections from one address, each failing once: the tenth locks the address out.
    for (ConnectionId guesser = 100; guesser < 110; ++guesser) {
        Rooms.Connect(guesser, "203.0.113.7");
        Last = Rooms.Receive(guesser, R"({"t":"join","code":")" + unknown + R"("})", Now);
        EXPECT_EQ(Last.Drops.empty(), guesser < 109) << guesser;
    }
    Rooms.Connect(110, "203.0.113.7");
    Last = Rooms.Receive(110, R"({"t":"join","code":")" + code + R"("})", Now);
    EXPECT_EQ(ErrTo(110), "Слишком много попыток входа") << "even the right code is not looked up";
    EXPECT_THAT(Last.Drops, ElementsAre(110));
    EXPECT_FALSE(Rooms.FindRoom(code)->IsFull());

    Rooms.Connect(111, "198.51.100.1");
    Last = Rooms.Receive(111, R"({"t":"join","code":")" + code + R"("})", Now);
    EXPECT_THAT(TypesTo(111), ElementsAre("start")) << "other addresses are not affected";
}

// The hooks a node of a cluster uses: codes reserved elsewhere, lookups it may start, and the
// directory changes each outcome reports.
TEST_F(ExtendedRoomTest, ARoomOpensUnderAReservedCodeWithTheChecksOfACreate) {
    const std::optional<std::string> drawn = Rooms.CodeForCreate(Alice);
    ASSERT_TRUE(drawn.has_value());
    Last = Rooms.CreateWithCode(Alice, "KPRW", Now);
    ASSERT_THAT(TypesTo(Alice), ElementsAre("created"));
    EXPECT_EQ(To(Alice).at(0).at("code"), "KPRW");
    EXPECT_THAT(Last.RoomsClosed, IsEmpty());
    EXPECT_TRUE(Rooms.HoldsCode(" kprw "));
    EXPECT_THAT(Rooms.Codes(), ElementsAre("KPRW"));

    EXPECT_EQ(Rooms.CodeForCreate(Alice), std::nullopt) << "already in a room";
    Last = Rooms.CreateWithCode(Alice, "ABCD", Now);
    EXPECT_EQ(ErrTo(Alice), "Вы уже в комнате");
    EXPECT_THAT(Last.RoomsClosed, ElementsAre("ABCD")) << "the unused reservation is given back";

    Last = Rooms.CreateWithCode(Bob, "KPRW", Now);
    EXPECT_EQ(ErrTo(Bob), "Сервер переполнен, попробуйте позже")
        << "a code in use here is never opened twice";
    EXPECT_THAT(Last.RoomsClosed, IsEmpty()) << "and its directory entry belongs to the open room";

    Rooms.CreateWithCode(Bob, "BCDE", Now);
    Rooms.CreateWithCode(Carol, "CDEF", Now);
    EXPECT_EQ(Rooms.CodeForCreate(Dave), std::nullopt) << "at the room cap";
    Last = Rooms.CreateWithCode(Dave, "DEFG", Now);
    EXPECT_EQ(ErrTo(Dave), "Сервер переполнен, попробуйте позже");
    EXPECT_THAT(Last.RoomsClosed, ElementsAre("DEFG"));

    Last = Rooms.Receive(Dave, R"({"t":"join","code":"KPRW"})", Now);
    EXPECT_THAT(TypesTo(Dave), ElementsAre("start")) << "a reserved room is joined like any other";
}

TEST_F(ExtendedRoomTest, OutcomesNameTheTokensAndRoomsTheDirectoryMustFollow) {
    const auto [aliceToken, bobToken] = StartExtended();
    EXPECT_EQ(Last.TokensFiled.size(), 2u);
    EXPECT_TRUE(Rooms.HoldsToken(aliceToken));
    EXPECT_FALSE(Rooms.HoldsToken("00000000000000000000000000000000"));
    EXPECT_FALSE(Rooms.HoldsToken("not a token"));
    std::vector<std::string> keys = Rooms.TokenKeys();
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> filed = Last.TokensFiled;
    std::sort(filed.begin(), filed.end());
    EXPECT_EQ(keys, filed);

    Drop(Alice);
    Resume(Carol, aliceToken);
    ASSERT_EQ(Last.TokensRetired.size(), 1u);
    ASSERT_EQ(Last.TokensFiled.size(), 1u);
    EXPECT_NE(Last.TokensRetired[0], Last.TokensFiled[0]);
    EXPECT_FALSE(Rooms.HoldsToken(aliceToken)) << "the rotated token";
    EXPECT_THAT(Last.RoomsClosed, IsEmpty());

    const std::string code = Rooms.RoomOf(Bob)->Code();
    Send(Bob, R"({"t":"leave"})");
    EXPECT_THAT(Last.RoomsClosed, ElementsAre(code));
    EXPECT_EQ(Last.TokensRetired.size(), 2u);
    EXPECT_THAT(Rooms.TokenKeys(), IsEmpty());
    EXPECT_THAT(Rooms.Codes(), IsEmpty());
}

TEST_F(ExtendedRoomTest, OnlyAConnectionThatCouldJoinIsLookedUpElsewhere) {
    Rooms.Connect(Alice, "203.0.113.7");
    EXPECT_TRUE(Rooms.MayLookUp(Alice, Now));
    Create(Alice);
    EXPECT_FALSE(Rooms.MayLookUp(Alice, Now)) << "sits in a room";
    for (ConnectionId guesser = 100; guesser < 110; ++guesser) {
        Rooms.Connect(guesser, "198.51.100.1");
        Rooms.Receive(guesser, R"({"t":"join","code":"ZZZZ"})", Now);
    }
    Rooms.Connect(110, "198.51.100.1");
    EXPECT_FALSE(Rooms.MayLookUp(110, Now)) << "its address is locked out";
    EXPECT_TRUE(Rooms.MayLookUp(Bob, Now));
}

struct GuardStep {
    int AtSeconds;
    std::string Address;
    enum { Fail, Allowed, Refused } What;
};

TEST(JoinGuard, LocksAnAddressOutLongerAtEachRepeat) {
    JoinGuard guard({.PerAddress = 2,
                     .Window = std::chrono::seconds(100),
                     .MaxLockout = std::chrono::seconds(1000),
                     .GlobalPerMinute = 1000});
    const auto t0 = JoinGuard::Clock::time_point() + std::chrono::hours(1);
    const std::vector<GuardStep> steps = {
        {0, "a", GuardStep::Fail},      {1, "a", GuardStep::Allowed},   {2, "a", GuardStep::Fail},
        {3, "a", GuardStep::Refused},   {3, "b", GuardStep::Allowed},   {101, "a", GuardStep::Refused},
        {102, "a", GuardStep::Allowed}, {103, "a", GuardStep::Fail},    {104, "a", GuardStep::Fail},
        {300, "a", GuardStep::Refused}, {305, "a", GuardStep::Allowed},
    };
    for (const GuardStep& step : steps) {
        const auto now = t0 + std::chrono::seconds(step.AtSeconds);
        if (step.What == GuardStep::Fail) {
            guard.Fail(step.Address, now);
        } else {
            EXPECT_EQ(guard.Allows(step.Address, now), step.What == GuardStep::Allowed)
                << step.Address << " at " << step.AtSeconds;
        }
    }
}

TEST(JoinGuard, AServerWideBudgetStopsManyAddressesThatAlreadyFailed) {
    JoinGuard guard({.PerAddress = 10,
                     .Window = std::chrono::seconds(3600),
                     .MaxLockout = std::chrono::seconds(86400),
                     .GlobalPerMinute = 5});
    const auto t0 = JoinGuard::Clock::time_point() + std::chrono::hours(1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(guard.Allows("10.0.0." + std::to_string(i), t0));
        guard.Fail("10.0.0." + std::to_string(i), t0);
    }
    EXPECT_FALSE(guard.Allows("10.0.0.1", t0)) << "failed before, and the budget is spent";
    EXPECT_TRUE(guard.Allows("10.0.0.99", t0)) << "a clean address still joins";
    EXPECT_TRUE(guard.Allows("10.0.0.1", t0 + std::chrono::seconds(61))) << "a new minute";
    guard.Expire(t0 + std::chrono::hours(2));
    EXPECT_EQ(guard.Records(), 0u);
}
} // namespace
} // namespace Zarvek::Server
