#pragma once

#include <string_view>

#include "platform/text/ShapedText.h"

namespace Zarvek::Platform {

class Font;

// Turns UTF-8 text into glyphs with HarfBuzz (kerning and the face's own positioning), in
// font units. Bytes that are not valid UTF-8 become U+FFFD, one per bad byte. Used by the
// TextEngine on a cache miss.
class Shaper {
public:
    static ShapedText Shape(const Font& font, bool bold, std::string_view text, bool richText);
};

} // namespace Zarvek::Platform
