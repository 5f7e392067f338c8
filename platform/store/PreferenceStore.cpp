#include "platform/store/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "platform/base/Toolchain.h"

namespace Zarvek::Platform {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// --- Reading ------------------------------------------------------------------------------

std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

// --- Writing ------------------------------------------------------------------------------

// The float as JSON writes it: the shortest decimal that reads back as the same float, so
// 0.7f is stored as 0.7 rather than 0.699999988079071.
double ShortestDecimal(float value) {
    return Toolchain::ParseDouble(Toolchain::ShortestText(value));
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable. Best effort: the new file is already in place.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Temporary file beside the target, written and flushed to disk, then renamed over the
// target: readers (and a restart after a crash) see either the old or the new file whole.
bool ReplaceAtomically(const fs::path& target, std::string_view text) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ignored;
    fs::create_directories(folder, ignored);

    std::string name = (folder / (target.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(name.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(name.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

} // namespace

PreferenceStore::PreferenceStore(fs::path path) : _path(std::move(path)) {
    try {
        Load();
    } catch (...) {
        // Out of memory or a filesystem surprise while reading: the game still starts.
        _values.clear();
    }
}

fs::path PreferenceStore::DefaultPath() {
    char* folder = SDL_GetPrefPath("Zarvek", "Zarvek");
    if (folder == nullptr) {
        return {};
    }
    fs::path path = fs::path(folder) / "prefs.json";
    SDL_free(folder);
    return path;
}

void PreferenceStore::Load() {
    if (_path.empty()) {
        return;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(_path, ec);
    if (!fs::exists(status)) {
        return; // first start
    }
    if (!fs::is_regular_file(status)) {
        // A folder (or device) where the file should be is not ours to move; Save() fails.
        return;
    }

    const std::optional<std::string> text = ReadWhole(_path);
    const Json document = text ? Json::parse(*text, nullptr, false) : Json(Json::value_t::discarded);
    bool malformed = document.is_discarded() || !document.is_object();
    for (auto it = document.begin(); !malformed && it != document.end(); ++it) {
        const Json& value = it.value();
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            malformed = number > static_cast<std::uint64_t>(INT_MAX);
            _values[it.key()] = static_cast<int>(number);
        } else if (value.is_number_integer()) {
            const auto number = value.get<std::int64_t>();
            malformed = number < INT_MIN || number > INT_MAX;
            _values[it.key()] = static_cast<int>(number);
        } else if (value.is_number_float()) {
            const auto number = value.get<double>();
            malformed = !(std::abs(number) <= std::numeric_limits<float>::max());
            _values[it.key()] = static_cast<float>(number);
        } else if (value.is_string()) {
            _values[it.key()] = value.get<std::string>();
        } else {
            malformed = true;
        }
    }
    if (malformed) {
        _values.clear();
        _malformedInPlace = !KeepAside();
    }
}

bool PreferenceStore::KeepAside() {
    const std::string base = _path.string() + ".corrupt";
    const std::string stamped = base + "-" + UtcStamp();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            attempt == 0 ? fs::path(base)
                         : fs::path(attempt == 1 ? stamped : stamped + "-" + std::to_string(attempt));
        std::error_code ec;
        if (fs::exists(candidate, ec) || ec) {
            continue;
        }
        fs::rename(_path, candidate, ec);
        if (ec) {
            return false;
        }
        _keptAside = candidate;
        return true;
    }
    return false;
}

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
    if (const auto it = _values.find(key); it != _values.end()) {
        _values.erase(it);
    }
}

bool PreferenceStore::Save() {
    if (_path.empty()) {
        return false;
    }
    try {
        if (_malformedInPlace) {
            // The unreadable file could not be moved aside at start; it is not replaced
            // until it can be (or someone removed it).
            std::error_code ec;
            if (fs::exists(_path, ec) && !KeepAside()) {
                return false;
            }
            _malformedInPlace = false;
        }
        Json document = Json::object();
        for (const auto& [key, value] : _values) {
            if (const int* number = std::get_if<int>(&value)) {
                document[key] = *number;
            } else if (const float* real = std::get_if<float>(&value)) {
                document[key] = ShortestDecimal(*real);
            } else {
                document[key] = std::get<std::string>(value);
            }
        }
        const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
        return ReplaceAtomically(_path, text);
    } catch (...) {
        return false;
    }
}

} // namespace Zarvek::Platform
