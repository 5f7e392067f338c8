#include "client/app/GameRuntime.h"

#include <utility>

#include "client/app/AppContext.h"
#include "client/app/Bootstrap.h"
#include "client/app/GameController.h"
#include "platform/gl/GlRenderer.h"
#include "platform/scene/EventSystem.h"

namespace Zarvek::Client::App {

GameRuntime::GameRuntime(std::filesystem::path prefsPath, const Platform::AudioDeviceOptions& audio,
                         Platform::AssetLocator assets)
    : _prefs(std::move(prefsPath)), _audio(audio), _app(std::move(assets)) {
    _controller = Bootstrap::Init(AppContext{_app, _prefs, _audio, _random});
}

GameRuntime::~GameRuntime() = default;

void GameRuntime::OnInput(const Platform::InputEvent& event) {
    _app.QueueInput(event);
}

void GameRuntime::OnResize(int pixelWidth, int pixelHeight) {
    _app.Resize(pixelWidth, pixelHeight);
}

void GameRuntime::OnFrame(float rawDeltaSeconds) {
    try {
        _app.Step(rawDeltaSeconds);
    } catch (...) {
        // The scheduler has already ended the routine that threw; the routines not resumed
        // yet run next frame, and this frame's picture is the previous one.
    }
    _bloomChanged = false;
    if (_renderer) {
        if (const GameController* controller = _controller.Get()) {
            _bloomChanged = !(controller->Bloom() == _renderer->Bloom());
            _renderer->SetBloom(controller->Bloom());
        }
    }
}

void GameRuntime::OnQuit() {
    // Every change was saved when it was made; this catches anything still in memory.
    _prefs.Save();
}

bool GameRuntime::WantsTextInput() {
    return _app.Events().FocusedField() != nullptr;
}

} // namespace Zarvek::Client::App
