#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text/ShapedText.h"

namespace Zarvek::Platform {

// Splits shaped paragraphs into lines. Without a width limit every paragraph is one line;
// with one, lines break at spaces (the spaces at a break take no room), and a word wider
// than the limit on its own is broken between glyph clusters. Every paragraph gives at
// least one line and every line at least one glyph, so a tiny limit cannot loop.
class LineBreaker {
public:
    // Glyphs [begin, end) of a line and their width in font units.
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::int64_t width = 0;
    };

    // maxWidth in font units; negative: no limit.
    static void Break(const ShapedText& text, double maxWidth, std::vector<Line>& out);
};

} // namespace Zarvek::Platform
