#pragma once

namespace Zarvek::Platform {
class Application;
class AudioDevice;
class PreferenceStore;
class RandomSource;
} // namespace Zarvek::Platform

namespace Zarvek::Client::App {

// The platform services the game shell runs on: the application host (canvas, events,
// clock, routines, text, draw list), the preference store, the audio output and the shared
// random source of the effects. Whoever runs the game (the window bridge, a test, the
// snapshot tool) owns all four and keeps them alive longer than the application's scene;
// Bootstrap hands this record to the game controller, which passes it on to what it creates.
struct AppContext {
    Platform::Application& App;
    Platform::PreferenceStore& Prefs;
    Platform::AudioDevice& Audio;
    Platform::RandomSource& Random;
};

} // namespace Zarvek::Client::App
