#pragma once

#include <string_view>

#include "platform/base/Vector2.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextSettings.h"

namespace Zarvek::Platform {

// What labels need from a text engine: the preferred size of a text (for layout) and its
// positioned glyphs in a rectangle (for drawing). The application plugs the real engine
// in through an adapter; tests of the toolkit use a small fake with predictable metrics.
class TextBackend {
public:
    virtual ~TextBackend() = default;

    // Width and height of the text; with wrapping on and wrapWidth >= 0, the height for
    // that width.
    virtual Vector2 PreferredSize(const TextSettings& settings, std::string_view text, float wrapWidth) = 0;

    // Glyph quads in canvas units relative to the rectangle's lower-left corner,
    // rasterised for pixelsPerUnit pixels per canvas unit.
    virtual void Layout(const TextSettings& settings, std::string_view text, Vector2 rectSize,
                        float pixelsPerUnit, TextLayout& out) = 0;
};

} // namespace Zarvek::Platform
