#include "platform/store/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/store/PreferenceJson.h"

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
        std::optional<PreferenceJson::Value> value = PreferenceJson::Read(it.value());
        malformed = !value;
        if (value) {
            _values[it.key()] = std::move(*value);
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
            document[key] = PreferenceJson::Write(value);
        }
        const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
        return ReplaceAtomically(_path, text);
    } catch (...) {
        return false;
    }
}

} // namespace Zarvek::Platform
