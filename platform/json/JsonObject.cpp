/*
 * Reads typed members out of a parsed JSON object. The getters share one pattern: Member finds the
 * value and folds missing and null into one null pointer, which returns the default and leaves the
 * flag alone; a value of the wrong kind returns the same default but clears _typesMatched. Nothing
 * sets that flag back, so a caller can read all fields first and check TypesMatched once at the
 * end.
 */
#include "platform/json/JsonObject.h"

#include <limits>

namespace Zarvek::Platform {

std::optional<JsonObject> JsonObject::Parse(std::string_view text) {
    // The non-throwing parse: malformed text yields a "discarded" value instead of an exception.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    // Also catches the discarded value, which is not an object.
    if (!value.is_object()) {
        return std::nullopt;
    }
    return JsonObject(std::move(value));
}

// The pointer leads into _value, so it is good only while this object lives unchanged.
const nlohmann::json* JsonObject::Member(std::string_view key) const {
    const auto it = _value.find(key);
    if (it == _value.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// Does not touch the flag; the callers do that. Fractions are stored as floats, so even 1.0 fails
// both tests.
std::optional<std::int32_t> JsonObject::ToInt32(const nlohmann::json& v) const {
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too, so they must be tested first: 18446744073709551615 read as a signed value would become
    // -1 and pass the range check. 3000000000 exceeds 2147483647 and is refused.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return static_cast<std::int32_t>(u);
        }
        return std::nullopt;
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(i);
        }
    }
    return std::nullopt;
}

std::optional<std::string> JsonObject::String(std::string_view key) {
    const nlohmann::json* m = Member(key);
    if (m == nullptr) {
        return std::nullopt;
    }
    if (!m->is_string()) {
        _typesMatched = false;
        return std::nullopt;
    }
    return m->get<std::string>();
}

std::int32_t JsonObject::Int(std::string_view key) {
    const nlohmann::json* m = Member(key);
    if (m == nullptr) {
        return 0;
    }
    const std::optional<std::int32_t> value = ToInt32(*m);
    if (!value) {
        _typesMatched = false;
        return 0;
    }
    return *value;
}

bool JsonObject::Bool(std::string_view key) {
    const nlohmann::json* m = Member(key);
    if (m == nullptr) {
        return false;
    }
    if (!m->is_boolean()) {
        _typesMatched = false;
        return false;
    }
    return m->get<bool>();
}

std::optional<std::vector<std::int32_t>> JsonObject::IntArray(std::string_view key) {
    const nlohmann::json* m = Member(key);
    if (m == nullptr) {
        return std::nullopt;
    }
    if (!m->is_array()) {
        _typesMatched = false;
        return std::nullopt;
    }
    std::vector<std::int32_t> values;
    values.reserve(m->size());
    for (const nlohmann::json& element : *m) {
        const std::optional<std::int32_t> value = ToInt32(element);
        // One bad element drops the whole array, so [1, 2.5, 3] yields nothing rather than a
        // shortened list.
        if (!value) {
            _typesMatched = false;
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

std::optional<std::vector<std::vector<std::int32_t>>> JsonObject::IntArrays(std::string_view key) {
    const nlohmann::json* m = Member(key);
    if (m == nullptr) {
        return std::nullopt;
    }
    if (!m->is_array()) {
        _typesMatched = false;
        return std::nullopt;
    }
    std::vector<std::vector<std::int32_t>> rows;
    rows.reserve(m->size());
    for (const nlohmann::json& element : *m) {
        // A null row counts as a wrong type here; only null members are treated as missing.
        if (!element.is_array()) {
            _typesMatched = false;
            return std::nullopt;
        }
        // Filled in place; the reference holds because rows does not grow until the next element.
        std::vector<std::int32_t>& row = rows.emplace_back();
        row.reserve(element.size());
        for (const nlohmann::json& item : element) {
            const std::optional<std::int32_t> value = ToInt32(item);
            if (!value) {
                _typesMatched = false;
                return std::nullopt;
            }
            row.push_back(*value);
        }
    }
    return rows;
}

std::optional<JsonObject> JsonObject::Object(std::string_view key) {
    const nlohmann::json* m = Member(key);
    if (m == nullptr) {
        return std::nullopt;
    }
    if (!m->is_object()) {
        _typesMatched = false;
        return std::nullopt;
    }
    // Copies the subtree, so the result outlives this object and starts with its own flag set to
    // true.
    return JsonObject(*m);
}

std::optional<std::vector<JsonObject>> JsonObject::ObjectArray(std::string_view key) {
    const nlohmann::json* m = Member(key);
    if (m == nullptr) {
        return std::nullopt;
    }
    if (!m->is_array()) {
        _typesMatched = false;
        return std::nullopt;
    }
    std::vector<JsonObject> objects;
    objects.reserve(m->size());
    for (const nlohmann::json& element : *m) {
        if (!element.is_object()) {
            _typesMatched = false;
            return std::nullopt;
        }
        // Each element carries its own flag, so mistyped members inside one show up there and not
        // on this object.
        objects.push_back(JsonObject(element));
    }
    return objects;
}

} // namespace Zarvek::Platform
