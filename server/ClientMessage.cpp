#include "server/ClientMessage.h"

#include <array>
#include <utility>

#include "platform/json/JsonObject.h"

namespace Zarvek::Server {

namespace {

// A move strikes on at most four axes, so a longer "sel" cannot be a real choice.
constexpr std::size_t MaxChoices = 4;

constexpr std::array<std::pair<std::string_view, ClientMessage::Kind>, 8> Kinds{{
    {"create", ClientMessage::Kind::Create},
    {"join", ClientMessage::Kind::Join},
    {"move", ClientMessage::Kind::Move},
    {"rematch", ClientMessage::Kind::Rematch},
    {"hello", ClientMessage::Kind::Hello},
    {"resume", ClientMessage::Kind::Resume},
    {"leave", ClientMessage::Kind::Leave},
    {"ping", ClientMessage::Kind::Ping},
}};

ClientMessage::Kind KindOf(const std::optional<std::string>& t) {
    if (t) {
        for (const auto& [name, kind] : Kinds) {
            if (*t == name) {
                return kind;
            }
        }
    }
    return ClientMessage::Kind::Other;
}

// Reads a move's cell and choices; false when the move is malformed.
bool ReadMove(Platform::JsonObject& object, ClientMessage& message) {
    if (!object.Has("r") || !object.Has("c")) {
        return false;
    }
    message.R = object.Int("r");
    message.C = object.Int("c");
    std::optional<std::vector<Platform::JsonObject>> sel = object.ObjectArray("sel");
    if (!sel) {
        return true;
    }
    if (sel->size() > MaxChoices) {
        return false;
    }
    for (Platform::JsonObject& entry : *sel) {
        for (const char* key : {"a", "r0", "c0", "r1", "c1"}) {
            if (!entry.Has(key)) {
                return false;
            }
        }
        ClientMessage::Choice choice{entry.Int("a"), entry.Int("r0"), entry.Int("c0"), entry.Int("r1"),
                                     entry.Int("c1")};
        if (!entry.TypesMatched()) {
            return false;
        }
        message.Selection.push_back(choice);
    }
    return true;
}

} // namespace

std::optional<ClientMessage> ClientMessage::Read(std::string_view text) {
    std::optional<Platform::JsonObject> object = Platform::JsonObject::Parse(text);
    if (!object) {
        return std::nullopt;
    }
    ClientMessage message;
    message.Type = KindOf(object->String("t"));
    // Only the members of the message's own type are read, so an unrelated member of any type
    // (say a numeric "code" on a move) is simply ignored like every unknown member.
    switch (message.Type) {
    case Kind::Join:
        message.Code = object->String("code").value_or("");
        break;
    case Kind::Move:
        if (!ReadMove(*object, message)) {
            return std::nullopt;
        }
        break;
    case Kind::Hello:
        message.Version = object->Int("v");
        break;
    case Kind::Resume:
        message.Token = object->String("token").value_or("");
        break;
    default:
        break;
    }
    if (!object->TypesMatched()) {
        return std::nullopt;
    }
    return message;
}

} // namespace Zarvek::Server
