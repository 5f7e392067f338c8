/*
 * Keeps one index into the theme table; the constructor and Select both clamp it, so Current can
 * index without a check.
 */
#include "client/services/ThemeService.h"

#include <algorithm>
#include <string>

#include "client/services/Themes.h"
#include "platform/store/PreferenceStore.h"

namespace Zarvek::Client::Services {

ThemeService::ThemeService(Platform::PreferenceStore& prefs)
    : _prefs(prefs), _index(Clamp(prefs.GetInt(PrefKey, 0))) {}

const Theme& ThemeService::Current() const {
    return Themes::All()[static_cast<std::size_t>(_index)];
}

void ThemeService::Select(int index) {
    _index = Clamp(index);
    _prefs.SetInt(PrefKey, _index);
    _prefs.Save();
    // Raised last, so a listener that calls Current already gets the new theme.
    _changed.Raise();
}

int ThemeService::Clamp(int index) {
    return std::clamp(index, 0, static_cast<int>(Themes::Count) - 1);
}

} // namespace Zarvek::Client::Services
