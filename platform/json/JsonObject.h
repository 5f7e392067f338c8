#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Zarvek::Platform {

// One JSON object read member by member onto a record's fields, under the lenient rules of
// the wire protocol: member order does not matter, unknown members are ignored, and a missing
// (or null) member reads as absent for strings, arrays and objects, 0 for numbers and false
// for flags. A member that is present with the wrong type (a string where a number belongs, a
// fraction, a number outside 32 bits, an array holding something else than integers) is not
// silently coerced: it reads like a missing one and marks the object as mistyped, so the
// record reader can reject the whole message. The net client and the game server read every
// incoming message through it.
class JsonObject {
public:
    // The object in text, or nothing when text is not valid JSON or its top level is not an
    // object. Never throws.
    static std::optional<JsonObject> Parse(std::string_view text);

    std::optional<std::string> String(std::string_view key);
    std::int32_t Int(std::string_view key);
    bool Bool(std::string_view key);
    std::optional<std::vector<std::int32_t>> IntArray(std::string_view key);
    // An array of integer arrays ([[4,1],[4,2]]); any other element marks the object mistyped.
    std::optional<std::vector<std::vector<std::int32_t>>> IntArrays(std::string_view key);
    std::optional<JsonObject> Object(std::string_view key);
    // An array whose every element is an object; anything else in it marks the object mistyped.
    std::optional<std::vector<JsonObject>> ObjectArray(std::string_view key);
    // Whether key is present with a value other than null (for members whose absence matters).
    bool Has(std::string_view key) const { return Member(key) != nullptr; }

    // False once any member read so far had the wrong type (nested objects report their own).
    bool TypesMatched() const { return _typesMatched; }

private:
    explicit JsonObject(nlohmann::json value) : _value(std::move(value)) {}

    // The member under key, or null when it is missing or holds null.
    const nlohmann::json* Member(std::string_view key) const;
    std::optional<std::int32_t> ToInt32(const nlohmann::json& v) const;

    nlohmann::json _value;
    bool _typesMatched = true;
};

} // namespace Zarvek::Platform
