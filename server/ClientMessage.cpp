#include "server/ClientMessage.h"

#include "platform/json/JsonObject.h"

namespace Zarvek::Server {

namespace {

ClientMessage::Kind KindOf(const std::optional<std::string>& t) {
    if (!t) {
        return ClientMessage::Kind::Other;
    }
    if (*t == "create") {
        return ClientMessage::Kind::Create;
    }
    if (*t == "join") {
        return ClientMessage::Kind::Join;
    }
    if (*t == "move") {
        return ClientMessage::Kind::Move;
    }
    if (*t == "rematch") {
        return ClientMessage::Kind::Rematch;
    }
    return ClientMessage::Kind::Other;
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
        message.R = object->Int("r");
        message.C = object->Int("c");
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
