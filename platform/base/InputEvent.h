#pragma once

#include <cstdint>
#include <string>

#include "platform/base/Vector2.h"

namespace Zarvek::Platform {

// One input happening, as the window backend (or the test driver) hands it to the event
// system. Positions are window pixels from the lower-left corner, y pointing up; the event
// system converts them to canvas units.
struct InputEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        Text,      // `text` holds UTF-8 typed by the user
        Backspace, // delete the last character of the focused field
        Submit,    // Enter: submit the focused field, else press the screen's main button
        Back,      // Escape or the system's Back key: go back one screen
        Paste,     // `text` holds the clipboard contents
        KeyDown,   // any other key; counts for "any key pressed this frame"
    };

    Kind kind = Kind::PointerMove;
    // 0 is the mouse; touches use 1 + the system's finger index.
    std::int64_t pointerId = 0;
    Vector2 position;
    std::string text;
};

} // namespace Zarvek::Platform
