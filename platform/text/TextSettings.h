#pragma once

#include <memory>

#include "platform/base/Alignment.h"
#include "platform/base/Color.h"

namespace Zarvek::Platform {

class Font;

// Everything that decides how a label's text is laid out and coloured.
struct TextSettings {
    std::shared_ptr<Font> font; // null: the platform's default font
    float size = 14.0f;         // canvas units
    bool bold = false;
    Alignment alignment = Alignment::UpperLeft;
    bool wrap = true;     // off: lines break only at explicit line breaks
    bool richText = true; // <color=#RRGGBB> ... </color> tags (also #RRGGBBAA)
    float lineSpacing = 1.0f;
    Color color = Color::White();

    bool operator==(const TextSettings&) const = default;
};

} // namespace Zarvek::Platform
