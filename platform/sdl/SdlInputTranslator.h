#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/InputEvent.h"
#include "platform/sdl/SdlWindow.h"

namespace Zarvek::Platform {

// The window's two coordinate systems at the moment of an event: mouse events come in
// window points from the upper-left, the renderer and the event system work in drawable
// pixels from the lower-left, and on a high-DPI display the two differ in scale.
struct WindowMetrics {
    PixelSize window;
    PixelSize drawable;
};

// Turns SDL events into the platform's InputEvents for SdlHost. The primary mouse button
// is pointer 0; each touch gets pointer 1 + the lowest free finger slot, held until the
// finger lifts. Positions become drawable pixels from the lower-left corner. Typed text,
// Backspace, Enter (also on the keypad), Escape and a phone's Back key (both Back), Ctrl+V
// (Cmd+V) and other keys become their own event kinds; a key held down repeats only Backspace, so "a key went
// down" stays a press.
class SdlInputTranslator {
public:
    // `readClipboard` supplies the text for a paste.
    explicit SdlInputTranslator(std::function<std::string()> readClipboard);

    // Appends the events `event` stands for (often none) to `out`.
    void Translate(const SDL_Event& event, const WindowMetrics& metrics, std::vector<InputEvent>& out);

private:
    void TranslateKey(const SDL_KeyboardEvent& key, std::vector<InputEvent>& out);
    void TranslateTouch(const SDL_TouchFingerEvent& finger, const WindowMetrics& metrics,
                        std::vector<InputEvent>& out);
    // The slot of a finger already down, or -1.
    int FindFinger(SDL_FingerID finger) const;
    int TakeFreeSlot(SDL_FingerID finger);

    std::function<std::string()> _readClipboard;
    // Index = slot; a finger's pointer id is 1 + its slot. Freed slots are reused.
    std::vector<SDL_FingerID> _fingerSlots;
    std::vector<bool> _slotInUse;
};

} // namespace Zarvek::Platform
