#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zarvek::Server {

// One message from a client, read from its JSON text by the room logic. Reading follows the
// protocol's lenient rules (unknown members are ignored, a missing code is empty), but a text
// that is not a JSON object, or whose members have the wrong types, is not a message at all.
// A move must name its cell: without r or c it reads as malformed rather than as cell (0, 0).
struct ClientMessage {
    // The message types a client sends; Other stands for any type this server does not know.
    enum class Kind { Create, Join, Move, Rematch, Hello, Resume, Leave, Ping, Other };

    // One entry of a move's "sel": the axis (the int value of Core::Axis) and the two end
    // cells of the struck line the mover chose there. Checked against the rules by the room.
    struct Choice {
        std::int32_t Axis = 0;
        std::int32_t R0 = 0;
        std::int32_t C0 = 0;
        std::int32_t R1 = 0;
        std::int32_t C1 = 0;
    };

    Kind Type = Kind::Other;
    std::string Code;
    std::int32_t R = 0;
    std::int32_t C = 0;
    std::vector<Choice> Selection;
    // Protocol version of a hello (0 when it names none).
    std::int32_t Version = 0;
    std::string Token;

    // Nothing for a malformed text; Kind::Other for a well-formed message of a type the server
    // does not know (or with no type at all).
    static std::optional<ClientMessage> Read(std::string_view text);
};

} // namespace Zarvek::Server
