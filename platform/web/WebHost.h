#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/InputEvent.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/IHostApplication.h"

namespace Zarvek::Platform {

class Application;

// The browser's frame loop, the counterpart of SdlHost: it owns the page's WebGL 2 context
// and the renderer, and runs page events -> IHostApplication::OnInput -> OnFrame -> render on
// the browser's animation frames, drawing only frames whose picture changed. The canvas fills
// the page and follows resizes, rotation and the device pixel ratio (capped, see
// BrowserPage.js). Pointer, touch and keyboard events arrive from the page between frames and
// are handed over at the start of the next one; a focused text field gets a hidden input
// element, which on a phone brings up the on-screen keyboard and whose text mirrors the
// field's. While the page is hidden the application is
// paused and a slow timer of the page steps it instead (network polling), drawing nothing.
//
// One per page; it lives until the page goes away, so Run never returns control to a caller
// that could destroy it.
class WebHost {
public:
    // Throws std::runtime_error when the page offers no WebGL 2 (the page then says so).
    WebHost(IHostApplication& app, Application& scene);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Hands the loop to the browser.
    void Run();

    GlRenderer& Renderer() { return *_renderer; }
    // Frames drawn so far.
    std::uint64_t FramesDrawn() const { return _framesDrawn; }

    // What the page calls in (BrowserPage.js), between frames.
    static void OnPointer(void* self, int kind, int pointerId, double x, double y);
    static void OnKey(void* self, int kind, const char* text);
    static void OnVisibility(void* self, int hidden);
    static void OnPageHide(void* self);
    // A frame out of turn: the hidden page's timer, and the release of a tap, whose frame must
    // run inside the gesture so that a field it focuses can bring up a phone's keyboard.
    static void OnStepNow(void* self);

private:
    static void Frame(void* self);
    void Step();
    void SyncCanvas();
    void SyncTextInput();
    void RenderFrame();
    void SetHidden(bool hidden);

    IHostApplication& _app;
    Application& _scene;
    int _context = 0;
    std::unique_ptr<GlRenderer> _renderer;
    std::vector<InputEvent> _events;
    int _width = 0;
    int _height = 0;
    double _lastFrameMs = 0.0;
    std::uint64_t _framesDrawn = 0;
    bool _hidden = false;
    // The next frame is drawn whether or not its picture changed (the first one, a resize).
    bool _mustPresent = true;
    bool _textInput = false;
    std::string _mirroredText;
    bool _mirrorStale = false;
};

} // namespace Zarvek::Platform
