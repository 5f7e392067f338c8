#pragma once

#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Rect.h"
#include "platform/base/Vector2.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

// One glyph ready to draw: its quad in canvas units relative to the lower-left corner of
// the label's rectangle, its region of the glyph atlas, and its colour (the label's colour
// or a rich-text tag's, before the label's tint and faders).
struct PositionedGlyph {
    Rect quad;
    Rect uv;
    const Texture* atlas = nullptr;
    Color color;
};

// The result of laying out one text in one rectangle at one pixel scale.
struct TextLayout {
    std::vector<PositionedGlyph> glyphs;
    Vector2 size; // extent of the laid-out lines, canvas units
    int lineCount = 0;
};

} // namespace Zarvek::Platform
