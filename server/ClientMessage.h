#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zarvek::Server {

// One message from a client, read from its JSON text by the room logic. Reading follows the
// protocol's lenient rules (a missing code is empty, a missing row or column is 0), but a text
// that is not a JSON object, or whose members have the wrong types, is not a message at all.
struct ClientMessage {
    // The message types a client sends; Other stands for any type this server does not know.
    enum class Kind { Create, Join, Move, Rematch, Other };

    Kind Type = Kind::Other;
    std::string Code;
    std::int32_t R = 0;
    std::int32_t C = 0;

    // Nothing for a malformed text; Kind::Other for a well-formed message of a type the server
    // does not know (or with no type at all).
    static std::optional<ClientMessage> Read(std::string_view text);
};

} // namespace Zarvek::Server
