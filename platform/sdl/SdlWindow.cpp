/*
 * Creates the window together with its GL context and releases both in reverse order. The
 * constructor starts SDL video, settles the size, then tries desktop GL and after it GLES, and
 * sets the swap interval last, since that needs a current context. After construction the window
 * and context are both present; a failed construction throws and leaves neither behind.
 */
#include "platform/sdl/SdlWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Zarvek::Platform {

namespace {

constexpr float DisplayFraction = 0.9f;
constexpr float PortraitAspect = 9.0f / 16.0f;

void SetContextAttributes(bool gles) {
    // Clears what an earlier attempt set. SDL reads these attributes when it creates the window
    // and context, so they must be set before both.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Everything is drawn in painter's order into the renderer's own frame; the default
    // surface needs neither depth nor stencil.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

} // namespace

PixelSize SdlWindow::FitPortrait(PixelSize usable) {
    // Height leads and width follows: a usable 1920x1080 gives 547x972. When that is too wide,
    // width leads instead: 500x1000 would need a width of 506, so it is held to 450 and the height
    // becomes 800.
    float height = static_cast<float>(usable.height) * DisplayFraction;
    float width = height * PortraitAspect;
    const float maxWidth = static_cast<float>(usable.width) * DisplayFraction;
    if (width > maxWidth) {
        width = maxWidth;
        height = width / PortraitAspect;
    }
    // Rounding a tiny area could give 0, so each side is at least 1.
    return {std::max(1, static_cast<int>(std::lround(width))),
            std::max(1, static_cast<int>(std::lround(height)))};
}

SdlWindow::SdlWindow(const SdlWindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("SDL video does not start: ") + SDL_GetError());
    }
    // The driver is known only once the video subsystem has started.
    const char* driver = SDL_GetCurrentVideoDriver();
    _offscreen = driver != nullptr && std::strcmp(driver, "offscreen") == 0;

    PixelSize size{options.width, options.height};
    // One missing dimension is enough to replace both with the fitted size.
    if (size.width <= 0 || size.height <= 0) {
        SDL_Rect usable{0, 0, 720, 1280};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
            usable = {0, 0, 1280, 800};
        }
        size = FitPortrait({usable.w, usable.h});
    }
    // GLES is tried only when the core profile attempt has failed.
    if (!TryCreate(options, size, false) && !TryCreate(options, size, true)) {
        // The message is copied before the shutdown call, which could change SDL's error. The
        // shutdown is needed here because the destructor does not run when a constructor throws.
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("No GL 3.3 core or GLES 3.0 context: " + error);
    }
    // True only if the driver accepted the interval and also reports a non-zero one; SdlHost times
    // its waits by this.
    _vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() != 0;
    if (!options.vsync) {
        SDL_GL_SetSwapInterval(0);
    }
}

bool SdlWindow::TryCreate(const SdlWindowOptions& options, PixelSize size, bool gles) {
    SetContextAttributes(gles);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.width, size.height, flags);
    if (_window == nullptr) {
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (_context == nullptr) {
        // The window goes too, since the next attempt needs one created with different attributes,
        // and a null handle marks the failure.
        SDL_DestroyWindow(_window);
        _window = nullptr;
        return false;
    }
    _gles = gles;
    return true;
}

SdlWindow::~SdlWindow() {
    // The context goes before its window, and the video subsystem last.
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize SdlWindow::DrawableSize() const {
    PixelSize size;
    SDL_GL_GetDrawableSize(_window, &size.width, &size.height);
    return size;
}

PixelSize SdlWindow::WindowSize() const {
    PixelSize size;
    SDL_GetWindowSize(_window, &size.width, &size.height);
    return size;
}

void SdlWindow::SetSize(PixelSize points) {
    SDL_SetWindowSize(_window, points.width, points.height);
}

bool SdlWindow::SetFullScreen(bool fullScreen) {
    return SDL_SetWindowFullscreen(_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool SdlWindow::IsFullScreen() const {
    // SDL's desktop flag contains the plain full-screen bit, so either full-screen mode counts.
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

} // namespace Zarvek::Platform
