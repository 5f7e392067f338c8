#pragma once

#include "platform/base/Color.h"
#include "platform/base/InputEvent.h"
#include "platform/gfx/DrawList.h"

namespace Zarvek::Platform {

// What SdlHost calls back into: the application side of the frame loop. Each frame the
// host hands over the frame's input events one by one, then OnFrame with the raw time
// since the previous frame (the application scales and caps it), then asks for the draw
// list and the camera's clear colour and renders them.
class IHostApplication {
public:
    virtual ~IHostApplication() = default;

    virtual void OnInput(const InputEvent& event) = 0;
    // Drawable size in pixels; called before the first frame and whenever it changes.
    virtual void OnResize(int pixelWidth, int pixelHeight) = 0;
    virtual void OnFrame(float rawDeltaSeconds) = 0;
    // Whether the last OnFrame's picture differs from the one before it. When it does not,
    // the host neither draws nor presents the frame: the window already shows it.
    virtual bool FrameChanged() { return true; }
    // Valid until the next OnFrame.
    virtual const DrawList& GetDrawList() = 0;
    virtual Color GetClearColor() = 0;
    // True while the window is minimised or hidden, or the system has sent the app to the
    // background; false once it is back.
    virtual void OnPausedChanged(bool paused) = 0;
    // The window is closing; the last chance to save preferences.
    virtual void OnQuit() = 0;
    // Whether keyboard text is wanted (a text field has focus). On touch systems this
    // shows the on-screen keyboard, so an application with focus tracking should say so.
    virtual bool WantsTextInput() { return true; }
};

} // namespace Zarvek::Platform
