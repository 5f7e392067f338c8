#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gl/GlRenderer.h"
#include "platform/sdl/IHostApplication.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlInputTranslator.h"
#include "platform/sdl/SdlWindow.h"

namespace Zarvek::Platform {

// The desktop frame loop: owns the window, its GL context and the renderer, and runs
// OS events -> IHostApplication::OnInput -> OnFrame -> render -> swap until the window
// closes. A frame whose picture did not change is neither drawn nor presented. Run() paces
// itself to 60 frames a second from the measured time of each pass, whether or not the
// driver's buffer swap waits for the display (offscreen and some drivers never do).
// Minimising, hiding or the system's background event pauses the application
// (rendering stops, the loop idles); closing calls OnQuit once and ends the loop. Under
// SDL's offscreen driver the renderer draws into its own framebuffer, so tests and the
// snapshot tool can step it frame by frame and read the frame back.
class SdlHost {
public:
    // Throws std::runtime_error when no window or GL context can be made.
    SdlHost(IHostApplication& app, const SdlWindowOptions& options = {});
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Runs frames until quit; returns the process exit code.
    int Run();
    // One pass of the loop; false once the application has quit.
    bool Step();
    // Ends the loop after the current frame, calling OnQuit like a window close does.
    void RequestQuit();

    SdlWindow& Window() { return _window; }
    GlRenderer& Renderer() { return *_renderer; }
    const SdlClipboard& Clipboard() const { return _clipboard; }
    bool IsPaused() const { return _minimised || _hidden || _background; }
    // From the host's construction to the end of the first presented frame.
    std::optional<std::chrono::duration<double>> TimeToFirstFrame() const { return _timeToFirstFrame; }
    // Frames drawn and presented, and passes of the loop that had nothing new to show.
    std::uint64_t PresentedFrames() const { return _presentedFrames; }
    std::uint64_t SkippedFrames() const { return _skippedFrames; }

    // The loop's frame period.
    static constexpr std::chrono::nanoseconds FramePeriod{16'666'667};

private:
    void PumpEvents();
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void SetPauseFlag(bool& flag, bool value);
    void CheckResize();
    void SyncTextInput();
    void RenderFrame();
    void WaitForNextFrame();
    float TakeDeltaSeconds();

    std::chrono::steady_clock::time_point _created;
    IHostApplication& _app;
    SdlWindow _window;
    std::unique_ptr<GlRenderer> _renderer;
    SdlClipboard _clipboard;
    SdlInputTranslator _input;
    std::vector<InputEvent> _events;
    PixelSize _lastDrawable;
    std::uint64_t _lastCounter = 0;
    std::optional<std::chrono::duration<double>> _timeToFirstFrame;
    std::chrono::steady_clock::time_point _nextFrame;
    std::uint64_t _presentedFrames = 0;
    std::uint64_t _skippedFrames = 0;
    // The window's picture was lost or never drawn (first frame, exposed, resized, back
    // from a pause): the next frame is presented whatever the application says.
    bool _mustPresent = true;
    bool _minimised = false;
    bool _hidden = false;
    bool _background = false;
    bool _quitRequested = false;
    bool _quit = false;
};

} // namespace Zarvek::Platform
