#include "platform/text/LineBreaker.h"

namespace Zarvek::Platform {

namespace {

// Widths are whole font units while the limit comes from canvas units; the slack keeps a
// label exactly as wide as its own preferred width from breaking on a rounding error.
constexpr double WidthSlack = 0.01;

using Glyphs = std::vector<ShapedText::Glyph>;

std::int64_t Width(const Glyphs& glyphs, std::size_t begin, std::size_t end) {
    std::int64_t width = 0;
    for (std::size_t i = begin; i < end; ++i) {
        width += glyphs[i].advance;
    }
    return width;
}

// The end of the line that breaks the word at glyph `overflow`: the start of its cluster, or,
// if that would leave the line empty, the end of the first cluster.
std::size_t WordBreak(const Glyphs& glyphs, std::size_t begin, std::size_t overflow, std::size_t end) {
    std::size_t cut = overflow;
    while (cut > begin && glyphs[cut].cluster == glyphs[cut - 1].cluster) {
        --cut;
    }
    if (cut > begin) {
        return cut;
    }
    cut = begin + 1;
    while (cut < end && glyphs[cut].cluster == glyphs[begin].cluster) {
        ++cut;
    }
    return cut;
}

std::size_t TrimTrailingSpaces(const Glyphs& glyphs, std::size_t begin, std::size_t end) {
    while (end > begin && glyphs[end - 1].isSpace) {
        --end;
    }
    return end;
}

void BreakParagraph(const Glyphs& glyphs, std::size_t begin, std::size_t end, double maxWidth,
                    std::vector<LineBreaker::Line>& out) {
    std::size_t start = begin;
    while (true) {
        std::int64_t width = 0;
        std::size_t lastSpace = end; // none yet
        std::size_t overflow = start;
        for (; overflow < end; ++overflow) {
            const auto& glyph = glyphs[overflow];
            // A space may hang past the limit: it is where the line breaks.
            if (glyph.isSpace) {
                lastSpace = overflow;
            } else if (overflow > start &&
                       static_cast<double>(width + glyph.advance) > maxWidth + WidthSlack) {
                break;
            }
            width += glyph.advance;
        }
        if (overflow == end) {
            out.push_back({start, end, width});
            return;
        }
        // Break at the last space, unless only spaces would stay on the line;
        std::size_t lineEnd = lastSpace != end ? TrimTrailingSpaces(glyphs, start, lastSpace) : start;
        std::size_t next = lastSpace;
        // otherwise break the word itself.
        if (lineEnd == start) {
            lineEnd = next = WordBreak(glyphs, start, overflow, end);
        }
        // Spaces at a break belong to neither line.
        while (next < end && glyphs[next].isSpace) {
            ++next;
        }
        out.push_back({start, lineEnd, Width(glyphs, start, lineEnd)});
        if (next >= end) {
            return;
        }
        start = next;
    }
}

} // namespace

void LineBreaker::Break(const ShapedText& text, double maxWidth, std::vector<Line>& out) {
    out.clear();
    for (const auto& paragraph : text.paragraphs) {
        if (maxWidth < 0.0 || paragraph.begin == paragraph.end) {
            out.push_back(
                {paragraph.begin, paragraph.end, Width(text.glyphs, paragraph.begin, paragraph.end)});
            continue;
        }
        BreakParagraph(text.glyphs, paragraph.begin, paragraph.end, maxWidth, out);
    }
}

} // namespace Zarvek::Platform
