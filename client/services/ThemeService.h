#pragma once

#include <string_view>

#include "client/services/ChangeEvent.h"
#include "client/services/Theme.h"

namespace Zarvek::Platform {
class PreferenceStore;
}

namespace Zarvek::Client::Services {

// Holds the theme the player chose and remembers it in the preference store. The
// application creates one before any screen and answers Changed by repainting everything;
// screens get the current theme through a getter and never keep a copy.
class ThemeService {
public:
    static constexpr std::string_view PrefKey = "zarvek_theme";

    // Starts in the stored theme (the first one on a fresh install) without raising Changed.
    explicit ThemeService(Platform::PreferenceStore& prefs);

    const Theme& Current() const;
    int Index() const { return _index; }
    ChangeEvent& Changed() { return _changed; }

    // Out-of-range indices are clamped to the nearest theme. Always stores, saves and raises
    // Changed, even when the index is the current one, so a repaint can be forced.
    void Select(int index);

private:
    static int Clamp(int index);

    Platform::PreferenceStore& _prefs;
    int _index = 0;
    ChangeEvent _changed;
};

} // namespace Zarvek::Client::Services
