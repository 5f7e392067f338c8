/*
 * Serialises on one line: indent -1 drops whitespace, false leaves non-ASCII unescaped.
 */
#include "platform/json/JsonWriter.h"

namespace Zarvek::Platform {

std::string JsonWriter::Compact(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace Zarvek::Platform
