#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Zarvek::Platform {

// Writes messages in the wire's compact form: members in insertion order, no whitespace
// anywhere, strings with the standard JSON escapes and UTF-8 kept as it is. Text that is not
// valid UTF-8 (a stray byte typed into a room code) is written with U+FFFD in its place, so the
// result is always one well-formed message. Used by the net client and the game server.
struct JsonWriter {
    static std::string Compact(const nlohmann::ordered_json& value);
};

} // namespace Zarvek::Platform
