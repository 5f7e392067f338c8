#include "platform/sdl/SdlHost.h"

#include <thread>

namespace Zarvek::Platform {

namespace {

// While paused the loop only waits for events, waking this often for the application's
// own timers (network polling, for one).
constexpr int PausedWaitMilliseconds = 100;
// With a swap that waits for the display, the loop's own wait ends this much early and
// leaves the last stretch to the swap, so the two do not beat against each other.
constexpr std::chrono::microseconds VsyncMargin{1500};

} // namespace

SdlHost::SdlHost(IHostApplication& app, const SdlWindowOptions& options)
    : _created(std::chrono::steady_clock::now()), _app(app), _window(options),
      _input([this] { return _clipboard.GetText(); }) {
    _renderer = std::make_unique<GlRenderer>();
    // A screen mostly stands still while a small part of it moves.
    _renderer->SetRedraw(RedrawMode::Changes);
    if (_window.IsOffscreen()) {
        _renderer->SetOutput(RenderOutput::Offscreen);
    }
    _lastCounter = SDL_GetPerformanceCounter();
}

SdlHost::~SdlHost() {
    // The renderer's GL objects must go while the window's context still exists.
    _renderer.reset();
}

int SdlHost::Run() {
    _nextFrame = std::chrono::steady_clock::now();
    while (Step()) {
        if (!IsPaused()) {
            WaitForNextFrame();
        }
    }
    return 0;
}

void SdlHost::WaitForNextFrame() {
    // Deadlines advance by whole periods, so the rate holds at 60 however long each pass
    // took; a pass that overran by more than a period starts the rhythm again instead of
    // racing to catch up.
    const auto now = std::chrono::steady_clock::now();
    _nextFrame += FramePeriod;
    if (_nextFrame < now - FramePeriod) {
        _nextFrame = now;
    }
    auto wakeAt = _nextFrame;
    if (_window.HasVsync() && _presentedFrames > 0) {
        wakeAt -= VsyncMargin;
    }
    // A steady-clock sleep ends within a fraction of a millisecond, unlike SDL_Delay's
    // whole milliseconds.
    std::this_thread::sleep_until(wakeAt);
}

bool SdlHost::Step() {
    if (_quit) {
        return false;
    }
    if (IsPaused()) {
        SDL_WaitEventTimeout(nullptr, PausedWaitMilliseconds);
    }
    PumpEvents();
    if (_quitRequested) {
        _quit = true;
        _app.OnQuit();
        return false;
    }
    CheckResize();
    SyncTextInput();
    for (const InputEvent& event : _events) {
        _app.OnInput(event);
    }
    _app.OnFrame(TakeDeltaSeconds());
    if (!IsPaused()) {
        if (_mustPresent || _app.FrameChanged()) {
            RenderFrame();
        } else {
            ++_skippedFrames;
        }
    }
    return true;
}

void SdlHost::RequestQuit() {
    _quitRequested = true;
}

void SdlHost::PumpEvents() {
    _events.clear();
    const WindowMetrics metrics{_window.WindowSize(), _window.DrawableSize()};
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            _quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            SetPauseFlag(_background, true);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            SetPauseFlag(_background, false);
            break;
        case SDL_KEYDOWN:
            // F11 belongs to the desktop window, not to the game's screens.
            if (event.key.keysym.sym == SDLK_F11) {
                if (event.key.repeat == 0) {
                    _window.SetFullScreen(!_window.IsFullScreen());
                }
                break;
            }
            _input.Translate(event, metrics, _events);
            break;
        default:
            _input.Translate(event, metrics, _events);
            break;
        }
    }
}

void SdlHost::HandleWindowEvent(const SDL_WindowEvent& event) {
    // Another window's events (a closed splash, a window of an earlier host in the same
    // process) say nothing about this one.
    if (event.windowID != SDL_GetWindowID(_window.Handle())) {
        return;
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        _mustPresent = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        SetPauseFlag(_minimised, true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        SetPauseFlag(_minimised, false);
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        SetPauseFlag(_hidden, true);
        break;
    case SDL_WINDOWEVENT_SHOWN:
        SetPauseFlag(_hidden, false);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        _quitRequested = true;
        break;
    default:
        break;
    }
}

void SdlHost::SetPauseFlag(bool& flag, bool value) {
    const bool wasPaused = IsPaused();
    flag = value;
    if (IsPaused() != wasPaused) {
        _mustPresent = true;
        _app.OnPausedChanged(IsPaused());
    }
}

void SdlHost::CheckResize() {
    const PixelSize drawable = _window.DrawableSize();
    if (drawable == _lastDrawable || drawable.width <= 0 || drawable.height <= 0) {
        return;
    }
    _lastDrawable = drawable;
    _mustPresent = true;
    _app.OnResize(drawable.width, drawable.height);
}

void SdlHost::SyncTextInput() {
    const bool wanted = _app.WantsTextInput();
    if (wanted != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (wanted) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
}

void SdlHost::RenderFrame() {
    const DrawList& list = _app.GetDrawList();
    _renderer->Render(list, _app.GetClearColor(), _lastDrawable.width, _lastDrawable.height);
    _window.Swap();
    _mustPresent = false;
    ++_presentedFrames;
    if (!_timeToFirstFrame) {
        _timeToFirstFrame = std::chrono::steady_clock::now() - _created;
    }
}

float SdlHost::TakeDeltaSeconds() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double seconds =
        static_cast<double>(now - _lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
    _lastCounter = now;
    return static_cast<float>(seconds);
}

} // namespace Zarvek::Platform
