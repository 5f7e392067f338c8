#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Texture.h"
#include "platform/scene/TextBackend.h"

namespace Zarvek::Platform::Testing {

// A text engine with monospace metrics: every character is size / 2 wide and one line is
// `size` high; wrapping breaks at spaces. Counts its calls so tests can see caching.
class FakeTextBackend : public TextBackend {
public:
    // Width is that of the longest line after wrapping. At size 20 and line spacing 1, "aaaa bbbb
    // cccc" is 14 * 10 = 140 wide and 20 high unwrapped; at a wrap width of 80 it becomes three
    // lines, 40 wide and 60 high. Empty text still counts as one line high.
    Vector2 PreferredSize(const TextSettings& settings, std::string_view text, float wrapWidth) override {
        ++measureCalls;
        const auto lines = Lines(settings, text, wrapWidth);
        float width = 0.0f;
        for (const auto& line : lines) {
            width = std::max(width, Advance(settings) * static_cast<float>(Count(line)));
        }
        return {width, settings.size * settings.lineSpacing * static_cast<float>(lines.size())};
    }

    void Layout(const TextSettings& settings, std::string_view text, Vector2 rectSize, float,
                TextLayout& out) override {
        ++layoutCalls;
        out.glyphs.clear();
        // A negative width means no wrapping.
        const auto lines = Lines(settings, text, settings.wrap ? rectSize.x : -1.0f);
        const float lineHeight = settings.size * settings.lineSpacing;
        const float blockHeight = lineHeight * static_cast<float>(lines.size());
        // The y axis points up, so this is the upper edge of the text block: the rectangle's
        // height for a fraction of 0, and the block's own height for a fraction of 1.
        const float top =
            rectSize.y - (rectSize.y - blockHeight) * VerticalFractionFromTop(settings.alignment);
        float widest = 0.0f;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const float width = Advance(settings) * static_cast<float>(Count(lines[i]));
            widest = std::max(widest, width);
            float x = (rectSize.x - width) * HorizontalFraction(settings.alignment);
            const float y = top - lineHeight * static_cast<float>(i + 1);
            for (std::size_t b = 0; b < lines[i].size(); ++b) {
                // Bytes of the form 10xxxxxx continue a UTF-8 character, so skipping them leaves
                // one glyph and one advance per character.
                if ((static_cast<unsigned char>(lines[i][b]) & 0xC0) == 0x80) {
                    continue;
                }
                // A space moves the pen but adds no glyph.
                if (lines[i][b] != ' ') {
                    out.glyphs.push_back(
                        {{x, y, Advance(settings), lineHeight}, {0, 0, 1, 1}, &atlas, settings.color});
                }
                x += Advance(settings);
            }
        }
        out.size = {widest, blockHeight};
        out.lineCount = static_cast<int>(lines.size());
    }

    static std::size_t Count(std::string_view s) {
        std::size_t n = 0;
        for (unsigned char c : s) {
            // Adds one for each byte that starts a character, so a two-byte Cyrillic letter counts
            // once.
            n += (c & 0xC0) != 0x80;
        }
        return n;
    }

    Texture atlas{4, 4};
    int measureCalls = 0;
    int layoutCalls = 0;

private:
    static float Advance(const TextSettings& settings) { return settings.size * 0.5f; }

    static std::vector<std::string> Lines(const TextSettings& settings, std::string_view text,
                                          float wrapWidth) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find('\n', start);
            const std::string_view paragraph =
                text.substr(start, end == std::string_view::npos ? text.npos : end - start);
            Wrap(settings, paragraph, wrapWidth, lines);
            // Leaving only after the last paragraph is wrapped means a trailing newline yields an
            // empty final line.
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
        }
        return lines;
    }

    static void Wrap(const TextSettings& settings, std::string_view paragraph, float wrapWidth,
                     std::vector<std::string>& lines) {
        if (!settings.wrap || wrapWidth < 0.0f) {
            lines.emplace_back(paragraph);
            return;
        }
        std::string line;
        std::size_t pos = 0;
        // The loop also runs at pos equal to the size, so empty text and a trailing space still
        // produce a last, empty word.
        while (pos <= paragraph.size()) {
            const std::size_t space = paragraph.find(' ', pos);
            const std::string_view word =
                paragraph.substr(pos, space == paragraph.npos ? paragraph.npos : space - pos);
            const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            // The check for an empty line lets a word wider than the limit stand alone and
            // overflow instead of looping or leaving a blank line. With size 20 and a limit of 80,
            // "aaaa bbbb" would need 90, so "bbbb" starts a new line.
            if (!line.empty() && Advance(settings) * static_cast<float>(Count(candidate)) > wrapWidth) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = candidate;
            }
            if (space == paragraph.npos) {
                break;
            }
            pos = space + 1;
        }
        lines.push_back(line);
    }
};

} // namespace Zarvek::Platform::Testing
