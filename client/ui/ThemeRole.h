#pragma once

#include <cstdint>

namespace Zarvek::Client::UI {

// The palette colour a tagged node takes on every repaint: screens tag their plain
// panels, rows and labels with one of these (through Themed) instead of repainting them by
// hand. Stored as an int; Scrim is the background at reduced alpha for full-screen panels
// that let the backdrop picture show through.
enum class ThemeRole : std::int32_t {
    Bg = 0,
    Surface = 1,
    Surface2 = 2,
    Ink = 3,
    Mut = 4,
    Accent = 5,
    Scrim = 6,
};

} // namespace Zarvek::Client::UI
