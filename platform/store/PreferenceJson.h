#pragma once

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace Zarvek::Platform::PreferenceJson {

// One stored preference value in JSON, shared by the file store and the browser's storage.
using Value = std::variant<int, float, std::string>;

// An integer inside int's range, a number inside float's range, or a string; anything else
// (an object, an array, a flag, null, a number too large) is not a preference value.
std::optional<Value> Read(const nlohmann::json& json);

// Floats as the shortest decimal that reads back as the same float, so 0.7f is stored as 0.7
// rather than 0.699999988079071; an int stays an integer, so the type survives the round trip.
nlohmann::json Write(const Value& value);

} // namespace Zarvek::Platform::PreferenceJson
