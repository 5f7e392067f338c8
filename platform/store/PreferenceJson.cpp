/*
 * Converts one preference value between JSON and the typed variant, with a type test per case and
 * no state between calls. Read narrows JSON's wide numbers to int or float after checking their
 * range, and Write produces JSON that Read maps back to the same alternative.
 */
#include "platform/store/PreferenceJson.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/base/Toolchain.h"

namespace Zarvek::Platform::PreferenceJson {

std::optional<Value> Read(const nlohmann::json& json) {
    // Tested first because is_number_integer() is also true for unsigned numbers:
    // 18446744073709551615 read as a signed 64-bit value would become -1 and pass the range check
    // below.
    if (json.is_number_unsigned()) {
        const auto number = json.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(INT_MAX)) {
            return std::nullopt;
        }
        return Value(static_cast<int>(number));
    }
    if (json.is_number_integer()) {
        const auto number = json.get<std::int64_t>();
        if (number < INT_MIN || number > INT_MAX) {
            return std::nullopt;
        }
        return Value(static_cast<int>(number));
    }
    if (json.is_number_float()) {
        const auto number = json.get<double>();
        // Negated so that NaN, which fails every comparison, is rejected along with magnitudes
        // such as 1e39.
        if (!(std::abs(number) <= std::numeric_limits<float>::max())) {
            return std::nullopt;
        }
        return Value(static_cast<float>(number));
    }
    if (json.is_string()) {
        return Value(json.get<std::string>());
    }
    return std::nullopt;
}

nlohmann::json Write(const Value& value) {
    if (const int* number = std::get_if<int>(&value)) {
        return *number;
    }
    if (const float* real = std::get_if<float>(&value)) {
        return Toolchain::ParseDouble(Toolchain::ShortestText(*real));
    }
    return std::get<std::string>(value);
}

} // namespace Zarvek::Platform::PreferenceJson
