#pragma once

namespace Zarvek::Platform {
class PreferenceStore;
class RandomSource;
class RoutineHost;
class TextEngine;
} // namespace Zarvek::Platform

namespace Zarvek::Client::UI {

// The platform services a screen reaches beyond the UI kit: the preference store its
// settings, tallies and flags live in, the text engine it loads display fonts from, the
// shared random source of its effects and the long-lived routine host that runs press
// feedback and effects. The application fills one and hands it to every screen it
// constructs; everything referred to must outlive the screens.
struct ScreenPlatform {
    Platform::PreferenceStore& Prefs;
    Platform::TextEngine& Text;
    Platform::RandomSource& Random;
    Platform::RoutineHost& Host;
};

} // namespace Zarvek::Client::UI
