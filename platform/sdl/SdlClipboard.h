#pragma once

#include <string>

namespace Zarvek::Platform {

// The system clipboard through SDL. The lobby copies a room code with SetText; the input
// translator reads it for Ctrl+V. Needs SDL's video subsystem (the window keeps it up).
class SdlClipboard {
public:
    // Returns false when the system refused the text.
    bool SetText(const std::string& text) const;
    // The clipboard's text, empty when there is none.
    std::string GetText() const;
};

} // namespace Zarvek::Platform
