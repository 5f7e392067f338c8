#include "platform/store/PreferenceStore.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/store/PreferenceJson.h"

// The browser build keeps each preference as its own item in the page's local storage, named
// "<path>/<key>" and holding the value's JSON. A corrupt item therefore costs only its own
// value (it reads as absent, so its default applies), and a storage that is full or refused
// (a private window) leaves the game playing on the values in memory: Save then says false.
namespace Zarvek::Platform {

namespace {

using Json = nlohmann::json;

extern "C" {
// Each returns a string from malloc (or null when the storage cannot be read).
char* zarvek_storage_keys(const char* prefix);
char* zarvek_storage_get(const char* item);
int zarvek_storage_set(const char* item, const char* value);
int zarvek_storage_remove(const char* item);
}

struct MallocText {
    char* text;
    ~MallocText() { std::free(text); }
};

std::string ItemPrefix(const std::filesystem::path& path) {
    return path.string() + "/";
}

// The keys of this store's items, or nothing when the storage refuses to be read.
std::optional<std::set<std::string>> StoredKeys(const std::string& prefix) {
    const MallocText list{zarvek_storage_keys(prefix.c_str())};
    if (!list.text) {
        return std::nullopt;
    }
    const Json keys = Json::parse(list.text, nullptr, false);
    std::set<std::string> result;
    if (keys.is_array()) {
        for (const Json& key : keys) {
            if (key.is_string()) {
                result.insert(key.get<std::string>());
            }
        }
    }
    return result;
}

} // namespace

PreferenceStore::PreferenceStore(std::filesystem::path path) : _path(std::move(path)) {
    try {
        Load();
    } catch (...) {
        _values.clear();
    }
}

std::filesystem::path PreferenceStore::DefaultPath() {
    return "zarvek";
}

void PreferenceStore::Load() {
    if (_path.empty()) {
        return;
    }
    const std::string prefix = ItemPrefix(_path);
    const std::optional<std::set<std::string>> keys = StoredKeys(prefix);
    if (!keys) {
        return;
    }
    for (const std::string& key : *keys) {
        const MallocText text{zarvek_storage_get((prefix + key).c_str())};
        if (!text.text) {
            continue;
        }
        const Json json = Json::parse(text.text, nullptr, false);
        if (json.is_discarded()) {
            continue;
        }
        if (std::optional<PreferenceJson::Value> value = PreferenceJson::Read(json)) {
            _values.insert_or_assign(key, std::move(*value));
        }
    }
}

bool PreferenceStore::Save() {
    if (_path.empty()) {
        return false;
    }
    try {
        const std::string prefix = ItemPrefix(_path);
        bool saved = true;
        for (const auto& [key, value] : _values) {
            const std::string text =
                PreferenceJson::Write(value).dump(-1, ' ', false, Json::error_handler_t::replace);
            saved = zarvek_storage_set((prefix + key).c_str(), text.c_str()) != 0 && saved;
        }
        // Items of keys deleted since they were stored.
        if (const std::optional<std::set<std::string>> stored = StoredKeys(prefix)) {
            for (const std::string& key : *stored) {
                if (_values.find(key) == _values.end()) {
                    saved = zarvek_storage_remove((prefix + key).c_str()) != 0 && saved;
                }
            }
        }
        return saved;
    } catch (...) {
        return false;
    }
}

} // namespace Zarvek::Platform
