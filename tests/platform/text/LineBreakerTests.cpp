/*
 * Checks where LineBreaker cuts shaped text into lines, with glyphs built by hand so that no font
 * is needed. Lines turns a string into a ShapedText through MakeText, runs the breaker, and turns
 * each glyph range back into a string the tables can compare. The way back works because MakeText
 * stores the character code as the glyph id.
 */
#include "platform/text/LineBreaker.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Zarvek::Platform {
namespace {

// A shaped text made by hand: every character is one glyph 10 units wide, '|' joins the
// glyph to the previous one's cluster (like a combining mark), '\n' ends a paragraph.
ShapedText MakeText(const std::string& text) {
    ShapedText shaped;
    std::size_t begin = 0;
    std::uint32_t cluster = 0;
    for (char c : text) {
        if (c == '\n') {
            shaped.paragraphs.push_back({begin, shaped.glyphs.size()});
            begin = shaped.glyphs.size();
            continue;
        }
        ShapedText::Glyph glyph;
        glyph.glyphId = static_cast<std::uint32_t>(c);
        // A '|' reuses the current number and other characters take the next one: "ab|c" gets
        // clusters 1, 2, 2, 3.
        glyph.cluster = c == '|' ? cluster : ++cluster;
        glyph.advance = 10;
        glyph.isSpace = c == ' ';
        shaped.glyphs.push_back(glyph);
    }
    // No '\n' closes the last paragraph, so it is closed here. An empty string thus has one empty
    // paragraph and gives one empty line.
    shaped.paragraphs.push_back({begin, shaped.glyphs.size()});
    return shaped;
}

std::vector<std::string> Lines(const std::string& text, double maxWidth) {
    const ShapedText shaped = MakeText(text);
    std::vector<LineBreaker::Line> lines;
    LineBreaker::Break(shaped, maxWidth, lines);
    std::vector<std::string> result;
    for (const auto& line : lines) {
        std::string s;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            s += static_cast<char>(shaped.glyphs[i].glyphId);
        }
        // Spaces dropped at a break must not count: "aa bb" at 40 gives two widths of 20. A
        // hanging space does count, so "aa bb " at 50 reports 60.
        EXPECT_EQ(line.width, static_cast<std::int64_t>(s.size()) * 10) << text;
        result.push_back(s);
    }
    return result;
}

struct BreakCase {
    std::string text;
    double maxWidth;
    std::vector<std::string> lines;
};

TEST(LineBreakerTest, BreaksAtSpacesAndInsideWordsOnlyWhenItMust) {
    const std::vector<BreakCase> cases{
        {"aa bb", -1, {"aa bb"}},
        {"aa bb", 50, {"aa bb"}},
        {"aa bb", 40, {"aa", "bb"}},
        {"aa bb", 20, {"aa", "bb"}},
        {"aa   bb cc", 55, {"aa", "bb cc"}},
        {"aa bb ", 50, {"aa bb "}}, // a trailing space hangs
        {"aaaa", 25, {"aa", "aa"}},
        {"aa bbbbb", 30, {"aa", "bbb", "bb"}},
        {"  aaaa", 30, {"  a", "aaa"}},
        {"abc", 0, {"a", "b", "c"}},
        {"ab|c", 20, {"a", "b|", "c"}},   // never splits a cluster
        {"ab||c", 10, {"a", "b||", "c"}}, // a cluster wider than the limit stays whole
        {"a\n\nb", 100, {"a", "", "b"}},
        {"aa bb\ncc", -1, {"aa bb", "cc"}},
        {"", 10, {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lines(c.text, c.maxWidth), c.lines) << '"' << c.text << "\" at " << c.maxWidth;
    }
}

TEST(LineBreakerTest, AnEmptyTextHasNoLines) {
    ShapedText empty;
    // One stale line goes in, so the test also shows that Break clears its output.
    std::vector<LineBreaker::Line> lines{{0, 0, 0}};
    LineBreaker::Break(empty, 100, lines);
    EXPECT_TRUE(lines.empty());
}

} // namespace
} // namespace Zarvek::Platform
