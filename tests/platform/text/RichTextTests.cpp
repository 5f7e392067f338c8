/*
 * Checks how RichText::Parse separates colour tags from the text they enclose. Each input is
 * parsed once, then the plain text and a colour for every byte of it are compared with the table;
 * ColorsPerByte gets those colours by asking for a palette index per byte and printing the entry
 * as hex. Tags that cannot be parsed must stay in the plain text, uncoloured.
 */
#include "platform/text/RichText.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Zarvek::Platform {
namespace {

// What the parse of one input must give: the plain text, and for each of its bytes the
// palette colour it has ("-" for the label's own colour).
struct RichTextCase {
    std::string input;
    std::string plain;
    std::vector<std::string> colors; // per byte: "-" or "RRGGBBAA"
};

std::string Hex(const Color& c) {
    // Eight hex digits and the terminating null.
    char text[9];
    // Channels are floats from 0 to 1, so they are rounded: a plain cast could turn 128 / 255 *
    // 255 into 127.
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)),
                  static_cast<int>(std::lround(c.a * 255)));
    return text;
}

std::vector<std::string> ColorsPerByte(const RichText& rich) {
    std::vector<std::string> colors;
    for (std::uint32_t i = 0; i < rich.plain.size(); ++i) {
        // The index counts bytes of the plain text, after the tags are gone. A negative one means
        // no tag covers the byte.
        const int index = rich.ColorIndexAt(i);
        colors.push_back(index < 0 ? "-" : Hex(rich.palette[static_cast<std::size_t>(index)]));
    }
    return colors;
}

TEST(RichTextTest, TakesTagsOutAndColoursWhatTheyEnclose) {
    const std::string red = "FF0000FF";
    const std::string green = "00FF0080";
    // A closing tag brings back the enclosing colour, so the nested case reads red, green, red. A
    // tag left open colours to the end of the text.
    const std::vector<RichTextCase> cases{
        {"plain", "plain", {"-", "-", "-", "-", "-"}},
        {"a<color=#FF0000>b</color>c", "abc", {"-", red, "-"}},
        {"<color=#ff0000>a<color=#00FF0080>b</color>c</color>d", "abcd", {red, green, red, "-"}},
        {"<color=#FF0000>open", "open", {red, red, red, red}},
        {"<color=#FF0000></color>", "", {}},
        // Malformed tags are text.
        {"<color=#GG0000>x", "<color=#GG0000>x", std::vector<std::string>(16, "-")},
        {"<color=#FFF>x", "<color=#FFF>x", std::vector<std::string>(13, "-")},
        {"a</color>", "a</color>", std::vector<std::string>(9, "-")},
        {"<b>x</b>", "<b>x</b>", std::vector<std::string>(8, "-")},
        {"<color=#FF0000", "<color=#FF0000", std::vector<std::string>(14, "-")},
        {"1 < 2", "1 < 2", {"-", "-", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        const RichText rich = RichText::Parse(c.input, true);
        EXPECT_EQ(rich.plain, c.plain) << c.input;
        EXPECT_EQ(ColorsPerByte(rich), c.colors) << c.input;
    }
}

TEST(RichTextTest, LeavesTagsAloneWhenRichTextIsOff) {
    const RichText rich = RichText::Parse("<color=#FF0000>a</color>", false);
    EXPECT_EQ(rich.plain, "<color=#FF0000>a</color>");
    EXPECT_TRUE(rich.palette.empty());
}

} // namespace
} // namespace Zarvek::Platform
