#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace Zarvek::Platform {

// A size in whole pixels (or window points, where a caller says so).
struct PixelSize {
    int width = 0;
    int height = 0;

    constexpr bool operator==(const PixelSize&) const = default;
};

// How the window opens. A zero width or height means "fit the display in portrait".
struct SdlWindowOptions {
    std::string title = "Zarvek";
    int width = 0;
    int height = 0;
    bool vsync = true;
};

// The SDL2 window and its GL context: resizable, high-DPI aware, GL 3.3 core with a
// GLES 3.0 fallback, vsync when the driver offers it. Under SDL_VIDEODRIVER=offscreen,
// SDL makes the context through EGL with no display, which is how tests and the snapshot
// tool render. SdlHost owns one; GL tests make one for their context. Keeps the video
// subsystem initialised while it lives.
class SdlWindow {
public:
    // Throws std::runtime_error with SDL's message when no window or context can be made.
    explicit SdlWindow(const SdlWindowOptions& options = {});
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* Handle() const { return _window; }
    // The GL drawable in pixels; differs from WindowSize() on high-DPI displays.
    PixelSize DrawableSize() const;
    // The window in the system's window coordinates (points), as mouse events use.
    PixelSize WindowSize() const;
    void SetSize(PixelSize points);
    // Full screen at the desktop's resolution, or back to a window; false when the system
    // refused.
    bool SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;
    void Swap() const { SDL_GL_SwapWindow(_window); }

    bool IsGles() const { return _gles; }
    bool HasVsync() const { return _vsync; }
    // True under SDL's offscreen video driver, whose default surface cannot be shown or
    // resized; the host then renders to an owned framebuffer instead.
    bool IsOffscreen() const { return _offscreen; }

    // About 9:16 portrait at 90% of the usable height, narrowed if the display is narrow.
    static PixelSize FitPortrait(PixelSize usable);

private:
    bool TryCreate(const SdlWindowOptions& options, PixelSize size, bool gles);

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    bool _gles = false;
    bool _vsync = false;
    bool _offscreen = false;
};

} // namespace Zarvek::Platform
