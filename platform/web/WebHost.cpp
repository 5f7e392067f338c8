#include "platform/web/WebHost.h"

#include <stdexcept>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/app/Application.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/InputField.h"

namespace Zarvek::Platform {

extern "C" {
void zarvek_page_attach(void* host, void (*pointer)(void*, int, int, double, double),
                        void (*key)(void*, int, const char*), void (*visibility)(void*, int),
                        void (*pageHide)(void*), void (*stepNow)(void*), int hiddenTickMilliseconds);
// Sizes the canvas's drawing buffer for its place on the page; writes the size in pixels.
void zarvek_page_sync_canvas(int* width, int* height);
void zarvek_page_text_input(int active, const char* text);
void zarvek_page_first_frame();
void zarvek_page_no_webgl();
}

namespace {

// While the page is hidden the browser stops animation frames; the page's slow timer (which the
// browser throttles further) keeps the application's own timers and network polling going.
constexpr int HiddenTickMilliseconds = 100;

// The page's event kinds, in BrowserPage.js's numbering.
constexpr int PagePointerDown = 0;
constexpr int PagePointerMove = 1;
constexpr int PagePointerUp = 2;
constexpr int PageKeyText = 0;
constexpr int PageKeyBackspace = 1;
constexpr int PageKeySubmit = 2;
constexpr int PageKeyPaste = 3;
constexpr int PageKeyOther = 4;
constexpr int PageKeyBack = 5;

} // namespace

WebHost::WebHost(IHostApplication& app, Application& scene) : _app(app), _scene(scene) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The renderer draws the whole frame itself (clear, bloom, composite) into an opaque canvas.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.enableExtensionsByDefault = EM_TRUE;
    _context = emscripten_webgl_create_context("#canvas", &attributes);
    if (_context <= 0) {
        zarvek_page_no_webgl();
        throw std::runtime_error("This page offers no WebGL 2");
    }
    emscripten_webgl_make_context_current(_context);
    // Half-float frames with bloom as on the desktop; without the extension the renderer
    // falls back to 8-bit targets.
    emscripten_webgl_enable_extension(_context, "EXT_color_buffer_float");
    emscripten_webgl_enable_extension(_context, "EXT_color_buffer_half_float");
    _renderer = std::make_unique<GlRenderer>();
    // A screen mostly stands still while a small part of it moves; the drawing buffer is
    // not preserved, so every presented frame still gets the whole kept picture.
    _renderer->SetRedraw(RedrawMode::Changes);
    zarvek_page_attach(this, &WebHost::OnPointer, &WebHost::OnKey, &WebHost::OnVisibility,
                       &WebHost::OnPageHide, &WebHost::OnStepNow, HiddenTickMilliseconds);
    _lastFrameMs = emscripten_get_now();
}

WebHost::~WebHost() {
    _renderer.reset();
    if (_context > 0) {
        emscripten_webgl_destroy_context(_context);
    }
}

void WebHost::Run() {
    // Zero frames per second: the browser's animation frames set the pace. The loop is
    // simulated as infinite, so main never returns into code that would tear the game down.
    emscripten_set_main_loop_arg(&WebHost::Frame, this, 0, EM_TRUE);
}

void WebHost::Frame(void* self) {
    static_cast<WebHost*>(self)->Step();
}

void WebHost::Step() {
    SyncCanvas();
    std::vector<InputEvent> events;
    events.swap(_events);
    for (const InputEvent& event : events) {
        _app.OnInput(event);
    }
    const double now = emscripten_get_now();
    const double deltaMs = now - _lastFrameMs;
    _lastFrameMs = now;
    _app.OnFrame(static_cast<float>(deltaMs / 1000.0));
    // After the frame, so the page's input element shows what the field made of the keys
    // (its character limit, its letter case).
    SyncTextInput();
    // An unchanged picture is not drawn again: the canvas keeps showing the last one, and the
    // browser composites nothing new.
    if (!_hidden && (_mustPresent || _app.FrameChanged())) {
        RenderFrame();
    }
}

void WebHost::SyncCanvas() {
    int width = 0;
    int height = 0;
    zarvek_page_sync_canvas(&width, &height);
    if (width <= 0 || height <= 0 || (width == _width && height == _height)) {
        return;
    }
    _width = width;
    _height = height;
    // A resized canvas has lost its picture.
    _mustPresent = true;
    _app.OnResize(width, height);
}

void WebHost::SyncTextInput() {
    const InputField* field = _scene.Events().FocusedField();
    const bool wanted = field != nullptr && _app.WantsTextInput();
    const std::string text = wanted ? field->Text() : std::string();
    if (wanted == _textInput && text == _mirroredText && !_mirrorStale) {
        return;
    }
    _textInput = wanted;
    _mirroredText = text;
    _mirrorStale = false;
    zarvek_page_text_input(wanted ? 1 : 0, text.c_str());
}

void WebHost::RenderFrame() {
    const DrawList& list = _app.GetDrawList();
    _renderer->Render(list, _app.GetClearColor(), _width, _height);
    _mustPresent = false;
    ++_framesDrawn;
    if (_framesDrawn == 1) {
        zarvek_page_first_frame();
    }
}

void WebHost::SetHidden(bool hidden) {
    if (hidden == _hidden) {
        return;
    }
    _hidden = hidden;
    _mustPresent = true;
    _app.OnPausedChanged(hidden);
}

void WebHost::OnPointer(void* self, int kind, int pointerId, double x, double y) {
    auto& host = *static_cast<WebHost*>(self);
    InputEvent event;
    switch (kind) {
    case PagePointerDown:
        event.kind = InputEvent::Kind::PointerDown;
        break;
    case PagePointerUp:
        event.kind = InputEvent::Kind::PointerUp;
        break;
    case PagePointerMove:
    default:
        event.kind = InputEvent::Kind::PointerMove;
        break;
    }
    event.pointerId = pointerId;
    event.position = {static_cast<float>(x), static_cast<float>(y)};
    host._events.push_back(std::move(event));
}

void WebHost::OnKey(void* self, int kind, const char* text) {
    auto& host = *static_cast<WebHost*>(self);
    InputEvent event;
    switch (kind) {
    case PageKeyText:
        event.kind = InputEvent::Kind::Text;
        break;
    case PageKeyBackspace:
        event.kind = InputEvent::Kind::Backspace;
        break;
    case PageKeySubmit:
        event.kind = InputEvent::Kind::Submit;
        break;
    case PageKeyPaste:
        event.kind = InputEvent::Kind::Paste;
        break;
    case PageKeyBack:
        event.kind = InputEvent::Kind::Back;
        break;
    case PageKeyOther:
    default:
        event.kind = InputEvent::Kind::KeyDown;
        break;
    }
    if (text) {
        event.text = text;
    }
    host._events.push_back(std::move(event));
    // The page's input element now holds what was typed, which the field may not take as it
    // is: after the next frame the element is given the field's text again.
    if (kind == PageKeyText || kind == PageKeyBackspace || kind == PageKeyPaste) {
        host._mirrorStale = true;
    }
}

void WebHost::OnVisibility(void* self, int hidden) {
    static_cast<WebHost*>(self)->SetHidden(hidden != 0);
}

void WebHost::OnStepNow(void* self) {
    static_cast<WebHost*>(self)->Step();
}

void WebHost::OnPageHide(void* self) {
    // The page may be going away for good: the last chance to keep the preferences.
    static_cast<WebHost*>(self)->_app.OnQuit();
}

} // namespace Zarvek::Platform
