// NetClient, continued: reading the server's messages and writing the client's.
#include "client/services/NetClient.h"

#include <nlohmann/json.hpp>

#include "platform/json/JsonObject.h"
#include "platform/json/JsonWriter.h"

namespace Zarvek::Client::Services {

namespace {

using Platform::JsonObject;

// This is the shortest board ReadState accepts; a longer array passes as long as its extra cells
// are in range too.
constexpr std::size_t BoardCells = 64;
// Both limits are inclusive, so the accepted cell values are -2, -1, 0, 1 and 2.
constexpr std::int32_t LowestCell = -2;
constexpr std::int32_t HighestCell = 2;

// The state object under "state", or nothing when it is missing. False when it is unreadable.
bool ReadState(JsonObject& message, std::optional<NetClient::NetState>& out) {
    std::optional<JsonObject> object = message.Object("state");
    // The type check comes before the test for absence, so that a "state" of the wrong type is
    // refused rather than taken for a missing one.
    if (!message.TypesMatched()) {
        return false;
    }
    if (!object) {
        // Absence counts as success and leaves out untouched, so callers have to test the optional
        // before using it.
        return true;
    }
    // Fields are gathered in a local and moved to out only after the last check, so a refused
    // state never reaches the caller half filled.
    NetClient::NetState state;
    state.board = object->IntArray("board");
    state.cur = object->String("cur");
    state.sx = object->Int("sx");
    state.so = object->Int("so");
    state.over = object->Bool("over");
    state.winner = object->String("winner");
    if (!object->TypesMatched()) {
        return false;
    }
    // A state without a board is accepted; only a board that is present is held to the length and
    // range rules.
    if (state.board) {
        if (state.board->size() < BoardCells) {
            return false;
        }
        for (const std::int32_t cell : *state.board) {
            if (cell < LowestCell || cell > HighestCell) {
                return false;
            }
        }
    }
    out = std::move(state);
    return true;
}

// Serves rows and columns alike: 0 to 7 passes, and 8 by 8 gives the 64 of BoardCells.
bool OnBoard(std::int32_t v) {
    return v >= 0 && v < 8;
}

constexpr std::int32_t LastAxis = 3;

// "last", "caps" and "combo" of a state message. False when any of them is unreadable.
bool ReadMoveReport(JsonObject& message, NetClient::StateMsg& out) {
    // Unlike ReadState, this function writes to out as it goes, so after a false return out may
    // hold part of the report. ReadRecord drops the whole record in that case.
    if (std::optional<JsonObject> last = message.Object("last")) {
        NetClient::LastMove move;
        move.r = last->Int("r");
        move.c = last->Int("c");
        move.p = last->String("p");
        // The row and column must be present as well as in range; "p" is held only to the type
        // check.
        if (!last->TypesMatched() || !last->Has("r") || !last->Has("c") || !OnBoard(move.r) ||
            !OnBoard(move.c)) {
            return false;
        }
        out.last = move;
    }
    if (std::optional<std::vector<JsonObject>> caps = message.ObjectArray("caps")) {
        for (JsonObject& cap : *caps) {
            NetClient::Strike strike;
            strike.a = cap.Int("a");
            strike.pts = cap.Int("pts");
            const auto cells = cap.IntArrays("cells");
            // A strike needs at least one cell and an axis from 0 to 3. One bad strike refuses the
            // whole message instead of being skipped.
            if (!cap.TypesMatched() || !cells || cells->empty() || strike.a < 0 || strike.a > LastAxis) {
                return false;
            }
            for (const std::vector<std::int32_t>& cell : *cells) {
                // The size test has to come first, because it guarantees that both elements exist.
                // {3, 7} passes, {3, 8} is off the board, and {3} is refused before cell[1] is
                // read.
                if (cell.size() != 2 || !OnBoard(cell[0]) || !OnBoard(cell[1])) {
                    return false;
                }
                strike.cells.push_back({cell[0], cell[1]});
            }
            out.caps.push_back(std::move(strike));
        }
    }
    out.combo = message.Bool("combo");
    // This covers the fields read from the message itself; the nested objects were checked one by
    // one above.
    return message.TypesMatched();
}

// Shared path of all the Read methods: parse, let fill copy the fields, then check the types. Any
// failure gives nullopt, so a caller gets a complete record or none.
template <class Record, class Fill> std::optional<Record> ReadRecord(std::string_view json, Fill fill) {
    std::optional<JsonObject> object = JsonObject::Parse(json);
    if (!object) {
        return std::nullopt;
    }
    Record record;
    // TypesMatched is asked after fill has read the fields. That is why the simple fill functions
    // can just return true and leave type errors to this line.
    if (!fill(*object, record) || !object->TypesMatched()) {
        return std::nullopt;
    }
    return record;
}

} // namespace

// Reads "t" alone. The other Read methods do not look at "t", so the caller has to pick the one
// that suits the message.
std::optional<NetClient::Msg> NetClient::Msg::Read(std::string_view json) {
    return ReadRecord<Msg>(json, [](JsonObject& o, Msg& r) {
        r.t = o.String("t");
        return true;
    });
}

std::optional<NetClient::Created> NetClient::Created::Read(std::string_view json) {
    return ReadRecord<Created>(json, [](JsonObject& o, Created& r) {
        r.code = o.String("code");
        r.you = o.String("you");
        return true;
    });
}

std::optional<NetClient::Start> NetClient::Start::Read(std::string_view json) {
    return ReadRecord<Start>(json, [](JsonObject& o, Start& r) {
        r.you = o.String("you");
        r.token = o.String("token");
        // An unreadable state refuses the whole record, while a missing one leaves r.state as it
        // was constructed.
        return ReadState(o, r.state);
    });
}

std::optional<NetClient::Hello> NetClient::Hello::Read(std::string_view json) {
    return ReadRecord<Hello>(json, [](JsonObject& o, Hello& r) {
        r.v = o.Int("v");
        r.min = o.Int("min");
        return true;
    });
}

std::optional<NetClient::Offer> NetClient::Offer::Read(std::string_view json) {
    return ReadRecord<Offer>(json, [](JsonObject& o, Offer& r) {
        r.by = o.String("by");
        return true;
    });
}

std::optional<NetClient::Resumed> NetClient::Resumed::Read(std::string_view json) {
    return ReadRecord<Resumed>(json, [](JsonObject& o, Resumed& r) {
        r.you = o.String("you");
        r.token = o.String("token");
        return ReadState(o, r.state);
    });
}

std::optional<NetClient::Err> NetClient::Err::Read(std::string_view json) {
    return ReadRecord<Err>(json, [](JsonObject& o, Err& r) {
        r.m = o.String("m");
        return true;
    });
}

std::optional<NetClient::StateMsg> NetClient::StateMsg::Read(std::string_view json) {
    return ReadRecord<StateMsg>(
        json, [](JsonObject& o, StateMsg& r) { return ReadState(o, r.state) && ReadMoveReport(o, r); });
}

std::string NetClient::CreateText() {
    return Platform::JsonWriter::Compact({{"t", "create"}});
}

std::string NetClient::JoinText(std::string_view code) {
    return Platform::JsonWriter::Compact({{"t", "join"}, {"code", code}});
}

// "sel" is written only when there are choices: row 2, column 5 and an empty sel give
// {"t":"move","r":2,"c":5}. The ordered JSON type keeps the keys in the order they were added.
std::string NetClient::MoveText(int r, int c, std::span<const Choice> sel) {
    nlohmann::ordered_json move{{"t", "move"}, {"r", r}, {"c", c}};
    if (!sel.empty()) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (const Choice& choice : sel) {
            // A braced list of pairs that all start with a string becomes a JSON object, so each
            // choice is one object in the array.
            entries.push_back({{"a", choice.a},
                               {"r0", choice.r0},
                               {"c0", choice.c0},
                               {"r1", choice.r1},
                               {"c1", choice.c1}});
        }
        move["sel"] = std::move(entries);
    }
    return Platform::JsonWriter::Compact(move);
}

std::string NetClient::RematchText() {
    return Platform::JsonWriter::Compact({{"t", "rematch"}});
}

std::string NetClient::HelloText() {
    return Platform::JsonWriter::Compact({{"t", "hello"}, {"v", ProtocolVersion}});
}

std::string NetClient::ResumeText(std::string_view token) {
    return Platform::JsonWriter::Compact({{"t", "resume"}, {"token", token}});
}

std::string NetClient::LeaveText() {
    return Platform::JsonWriter::Compact({{"t", "leave"}});
}

std::string NetClient::PingText() {
    return Platform::JsonWriter::Compact({{"t", "ping"}});
}

} // namespace Zarvek::Client::Services
