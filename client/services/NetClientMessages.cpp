// NetClient, continued: reading the server's messages and writing the client's.
#include "client/services/NetClient.h"

#include <nlohmann/json.hpp>

#include "platform/json/JsonObject.h"
#include "platform/json/JsonWriter.h"

namespace Zarvek::Client::Services {

namespace {

using Platform::JsonObject;

constexpr std::size_t BoardCells = 64;
constexpr std::int32_t LowestCell = -2;
constexpr std::int32_t HighestCell = 2;

// The state object under "state", or nothing when it is missing. False when it is unreadable.
bool ReadState(JsonObject& message, std::optional<NetClient::NetState>& out) {
    std::optional<JsonObject> object = message.Object("state");
    if (!message.TypesMatched()) {
        return false;
    }
    if (!object) {
        return true;
    }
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

template <class Record, class Fill> std::optional<Record> ReadRecord(std::string_view json, Fill fill) {
    std::optional<JsonObject> object = JsonObject::Parse(json);
    if (!object) {
        return std::nullopt;
    }
    Record record;
    if (!fill(*object, record) || !object->TypesMatched()) {
        return std::nullopt;
    }
    return record;
}

} // namespace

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
    return ReadRecord<StateMsg>(json, [](JsonObject& o, StateMsg& r) { return ReadState(o, r.state); });
}

std::string NetClient::CreateText() {
    return Platform::JsonWriter::Compact({{"t", "create"}});
}

std::string NetClient::JoinText(std::string_view code) {
    return Platform::JsonWriter::Compact({{"t", "join"}, {"code", code}});
}

std::string NetClient::MoveText(int r, int c) {
    return Platform::JsonWriter::Compact({{"t", "move"}, {"r", r}, {"c", c}});
}

std::string NetClient::RematchText() {
    return Platform::JsonWriter::Compact({{"t", "rematch"}});
}

} // namespace Zarvek::Client::Services
