#pragma once

#include <filesystem>

#include "platform/app/Application.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Color.h"
#include "platform/base/InputEvent.h"
#include "platform/gfx/DrawList.h"
#include "platform/random/RandomSource.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/Handle.h"
#include "platform/sdl/IHostApplication.h"
#include "platform/store/PreferenceStore.h"

namespace Zarvek::Platform {
class GlRenderer;
}

namespace Zarvek::Client::App {

class GameController;

// One run of the game on a host: it owns the preference store, the audio output, the shared
// random source and the headless application, starts the game through Bootstrap, and
// answers the window host's calls (input, size, frames, pause, quit) by feeding the
// application. The executable hands it to SdlHost; the snapshot tool and the benchmarks
// drive it directly. A failure that escapes a frame (a timed routine that threw) ends only
// what failed: the frame is dropped and the game goes on with the next one, writing no log.
class GameRuntime : public Platform::IHostApplication {
public:
    // The store reads `prefsPath` (empty: values live in memory only); the audio output opens
    // with `audio` and stays silent when no device opens; fonts and pictures come from
    // `assets` (by default the folder beside the executable or the installed one).
    explicit GameRuntime(std::filesystem::path prefsPath = Platform::PreferenceStore::DefaultPath(),
                         const Platform::AudioDeviceOptions& audio = {},
                         Platform::AssetLocator assets = Platform::AssetLocator());
    ~GameRuntime() override;
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    Platform::Application& App() { return _app; }
    Platform::PreferenceStore& Prefs() { return _prefs; }
    // Null if the controller's node was ever destroyed.
    GameController* Controller() const { return _controller.Get(); }
    // The renderer the window draws with; it takes the game's bloom settings every frame.
    void UseRenderer(Platform::GlRenderer* renderer) { _renderer = renderer; }

    void OnInput(const Platform::InputEvent& event) override;
    void OnResize(int pixelWidth, int pixelHeight) override;
    void OnFrame(float rawDeltaSeconds) override;
    bool FrameChanged() override { return _app.FrameChanged() || _bloomChanged; }
    const Platform::DrawList& GetDrawList() override { return _app.Draw(); }
    Platform::Color GetClearColor() override { return _app.ClearColor(); }
    void OnPausedChanged(bool paused) override { _app.SetPaused(paused); }
    void OnQuit() override;
    bool WantsTextInput() override;

private:
    // Declared before the application, which the game's objects in its scene refer to them
    // from: they go after it.
    Platform::PreferenceStore _prefs;
    Platform::AudioDevice _audio;
    Platform::RandomSource _random;
    Platform::Application _app;
    Platform::Handle<GameController> _controller;
    Platform::GlRenderer* _renderer = nullptr;
    bool _bloomChanged = false;
};

} // namespace Zarvek::Client::App
