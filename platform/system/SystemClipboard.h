#pragma once

#include <string>

namespace Zarvek::Platform {

// Writing text to the system's clipboard, whichever backend runs: SDL's on the desktop, the
// browser's clipboard API on a page (which may ask the player or refuse without saying so).
class SystemClipboard {
public:
    SystemClipboard() = delete;

    // False when the system refused the text outright (no window, no clipboard).
    static bool SetText(const std::string& text);
};

} // namespace Zarvek::Platform
