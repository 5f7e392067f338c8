/*
 * Answers typed reads and writes from the in-memory map alone, so a change reaches storage only
 * when Save() runs. Each getter looks the key up once, then tries the variant's alternatives,
 * falling back to the caller's default when the key is absent or its type does not convert.
 * Setters replace the whole variant, so the last write decides a key's type.
 */
#include "platform/store/PreferenceStore.h"

#include <climits>
#include <cmath>

// The typed reads and writes shared by every build; where the values are kept between runs
// is in PreferenceStore.File.cpp (a JSON file) or PreferenceStore.Browser.cpp (the page's
// local storage).
namespace Zarvek::Platform {

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) {
        return defaultValue;
    }
    if (const int* number = std::get_if<int>(&it->second)) {
        return *number;
    }
    if (const float* number = std::get_if<float>(&it->second)) {
        // Truncated toward zero; the comparisons keep the cast defined for huge values.
        const float truncated = std::trunc(*number);
        if (truncated <= static_cast<float>(INT_MIN)) {
            return INT_MIN;
        }
        // INT_MAX has no exact float and rounds up to 2147483648, hence >= rather than >: a stored
        // 2147483648.0f must return here, since casting it to int is undefined. The next float
        // down, 2147483520, fits.
        if (truncated >= static_cast<float>(INT_MAX)) {
            return INT_MAX;
        }
        return static_cast<int>(truncated);
    }
    return defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) {
        return defaultValue;
    }
    if (const float* number = std::get_if<float>(&it->second)) {
        return *number;
    }
    if (const int* number = std::get_if<int>(&it->second)) {
        // Above 2^24 not every int has a float: 16777217 comes back as 16777216.
        return static_cast<float>(*number);
    }
    return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = _values.find(key);
    if (it != _values.end()) {
        if (const std::string* text = std::get_if<std::string>(&it->second)) {
            return *text;
        }
    }
    return std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    // Also changes the type: a key that held a string holds an int afterwards, and GetString then
    // returns its default.
    _values.insert_or_assign(std::string(key), value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (std::isfinite(value)) {
        _values.insert_or_assign(std::string(key), value);
    }
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    _values.insert_or_assign(std::string(key), std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    // Deleting an absent key does nothing.
    if (const auto it = _values.find(key); it != _values.end()) {
        _values.erase(it);
    }
}

} // namespace Zarvek::Platform
