#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Color.h"

namespace Zarvek::Platform {

// A label's text with its colour tags taken out: the plain UTF-8 that is shaped and drawn,
// and which colour each byte of it has. The shaper builds one per text it shapes.
//
// Tags are <color=#RRGGBB> and <color=#RRGGBBAA> (hex digits in either case), closed by
// </color> and nested like brackets. Anything else that starts with '<', and a closing tag
// with nothing open, is ordinary text. A tag left open colours the rest of the text.
struct RichText {
    // From plain byte `begin` on, text has palette colour `colorIndex` (-1: the label's).
    struct Run {
        std::uint32_t begin = 0;
        int colorIndex = -1;
    };

    std::string plain;
    std::vector<Color> palette;
    std::vector<Run> runs;

    // The colour index of the plain text's byte at offset.
    int ColorIndexAt(std::uint32_t offset) const;

    // With tags off the text is taken as it is.
    static RichText Parse(std::string_view text, bool tagsEnabled);
};

} // namespace Zarvek::Platform
