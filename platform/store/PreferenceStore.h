#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Zarvek::Platform {

// The game's persistent settings: a small typed key-value map (int, float, string) kept in
// one JSON file in the user's data folder. Screens and services read values with a
// default, write them, and call Save() after each change. Main thread only.
//
// Types are remembered. Reading converts between the two number types: an int read as a
// float converts exactly where it can, and a float read as an int is truncated toward zero
// (clamped to the int range). Reading a string as a number, or a number as a string, gives
// the default.
//
// Loading never throws. A missing file starts empty. An unreadable or malformed file
// (not JSON, not an object, a value that is not an int, float or string, an integer out of
// int range) also starts empty, and the file is moved aside to "<name>.corrupt" (or
// "<name>.corrupt-<UTC time>[-n]" when an earlier one exists) so nothing is overwritten. If
// moving it aside fails, Save() refuses to replace it. Saving writes a temporary file in
// the same folder, flushes it to disk and renames it over the old file, so a crash or power
// loss mid-save leaves either the old or the new file whole.
class PreferenceStore {
public:
    explicit PreferenceStore(std::filesystem::path path);

    // "prefs.json" in the per-user data folder that SDL reports for organisation and
    // application "Zarvek" (created if needed). Empty when the system offers no such folder;
    // a store on an empty path keeps values in memory and Save() returns false.
    static std::filesystem::path DefaultPath();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    void SetInt(std::string_view key, int value);
    // A non-finite value (NaN, infinity) cannot be written as JSON and would make the whole
    // file unreadable next time, so it is ignored and the key keeps its old value.
    void SetFloat(std::string_view key, float value);
    // Invalid UTF-8 is stored as written but saved with U+FFFD in place of the bad bytes.
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Writes every value; false when the file could not be replaced (the old one is then
    // left untouched).
    bool Save();

    const std::filesystem::path& Path() const { return _path; }
    // Where a malformed file found at construction was moved; empty when none was.
    const std::filesystem::path& KeptAsidePath() const { return _keptAside; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    bool KeepAside();

    std::filesystem::path _path;
    std::filesystem::path _keptAside;
    // A malformed file is still in place because moving it aside failed.
    bool _malformedInPlace = false;
    std::map<std::string, Value, std::less<>> _values;
};

} // namespace Zarvek::Platform
