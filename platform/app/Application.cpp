#include "platform/app/Application.h"

#include <exception>
#include <utility>

#include "platform/app/TextEngineBackend.h"

namespace Zarvek::Platform {

Application::Application(AssetLocator assets)
    : _assets(std::move(assets)), _scheduler(_clock), _text(_assets, _atlas),
      _textBackend(std::make_unique<TextEngineBackend>(_text)), _events(_scene), _walker(_atlas) {
    _scene.SetTextBackend(_textBackend.get());
}

Application::~Application() {
    // Labels reach the backend while the tree is torn down.
    _scene.SetTextBackend(nullptr);
}

void Application::Resize(int widthPx, int heightPx) {
    _scene.SetWindowSize(widthPx, heightPx);
}

void Application::QueueInput(InputEvent event) {
    _queuedInput.push_back(std::move(event));
}

Application::StepToken Application::AddEveryFrame(std::function<void()> step) {
    const StepToken token = _nextStepToken++;
    _everyFrame.push_back({token, std::make_shared<const std::function<void()>>(std::move(step)), true});
    return token;
}

bool Application::RemoveEveryFrame(StepToken token) {
    for (auto& entry : _everyFrame) {
        if (entry.token == token && entry.active) {
            entry.active = false;
            _stepsRemoved = true;
            return true;
        }
    }
    return false;
}

void Application::SetPaused(bool paused) {
    if (_paused != paused) {
        _paused = paused;
        _onPausedChanged.Invoke(paused);
    }
}

void Application::DispatchInput() {
    _events.BeginFrame();
    // Events queued by handlers wait for the next frame.
    std::swap(_queuedInput, _dispatching);
    // Cleared on every way out, so a handler that throws cannot make its frame's events replay.
    struct ClearOnExit {
        std::vector<InputEvent>& events;
        ~ClearOnExit() { events.clear(); }
    } clear{_dispatching};
    for (const InputEvent& event : _dispatching) {
        _events.Process(event);
    }
}

void Application::RunEveryFrameSteps() {
    // Steps added while these run start next frame; removed ones are skipped at once.
    const std::size_t count = _everyFrame.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!_everyFrame[i].active) {
            continue;
        }
        const auto step = _everyFrame[i].step;
        if (*step) {
            (*step)();
        }
    }
    if (_stepsRemoved) {
        std::erase_if(_everyFrame, [](const EveryFrameStep& entry) { return !entry.active; });
        _stepsRemoved = false;
    }
}

void Application::NoteWhatChanged() {
    // Every operand is evaluated: the snapshot must record this frame's list even when the
    // colour or the size already says the frame changed.
    const bool listChanged = _drawn.Update(_draw);
    const bool sceneChanged =
        _clearColor != _drawnClearColor || WindowWidth() != _drawnWidth || WindowHeight() != _drawnHeight;
    _frameChanged = listChanged || sceneChanged;
    _drawnClearColor = _clearColor;
    _drawnWidth = WindowWidth();
    _drawnHeight = WindowHeight();
}

void Application::Step(float rawDelta) {
    _clock.Advance(rawDelta);
    // A failure in one of the game's own phases must not cost the frame its layout, its
    // picture or its safe point: the frame is finished, then the first failure is rethrown.
    std::exception_ptr failure;
    const auto guarded = [&failure](auto&& phase) {
        try {
            phase();
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    guarded([this] { DispatchInput(); });
    guarded([this] { RunEveryFrameSteps(); });
    guarded([this] { _scheduler.ResumeAll(); });
    _scene.SettleLayout();
    _events.Update(_clock.UnscaledDeltaTime());
    _walker.Build(_scene, _draw);
    NoteWhatChanged();
    _scene.ReleaseDestroyed();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace Zarvek::Platform
