#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/Color.h"
#include "platform/text/FontFace.h"

namespace Zarvek::Platform {

// A text shaped once in font units, independent of size and of any rectangle: its glyphs
// paragraph by paragraph (explicit line breaks end paragraphs), their rich-text colours and
// the face's metrics. The engine caches these; the line breaker and the layout read them.
struct ShapedText {
    struct Glyph {
        std::uint32_t glyphId = 0;
        std::uint32_t cluster = 0; // byte offset in the tag-free text
        std::int32_t advance = 0;  // font units, synthetic bold included
        std::int32_t xOffset = 0;
        std::int32_t yOffset = 0;
        std::int32_t colorIndex = -1; // into palette; -1: the label's colour
        bool isSpace = false;         // a place where wrapping may break the line
    };

    // Glyphs [begin, end) of one paragraph.
    struct Paragraph {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    FontFace* face = nullptr;
    bool syntheticBold = false;
    FontFace::Metrics metrics;
    std::vector<Glyph> glyphs;
    std::vector<Paragraph> paragraphs; // empty for an empty text
    std::vector<Color> palette;
};

} // namespace Zarvek::Platform
