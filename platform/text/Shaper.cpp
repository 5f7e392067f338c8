/*
 * Shapes a text paragraph by paragraph into one glyph list. The tags are parsed out first; the
 * plain text is then split at newlines, and each piece goes through a single reused HarfBuzz
 * buffer. Clusters are byte offsets into the whole plain text, not into the paragraph, and this is
 * what lets each resulting glyph look up its colour and whether it stands for a space.
 */
#include "platform/text/Shaper.h"

#include <memory>

#include <hb.h>
#include <utf8proc.h>

#include "platform/text/Font.h"
#include "platform/text/RichText.h"

namespace Zarvek::Platform {

namespace {

constexpr hb_codepoint_t ReplacementCharacter = 0xFFFD;

struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};
using BufferPtr = std::unique_ptr<hb_buffer_t, BufferDeleter>;

// Adds text[begin, end) to the buffer, one codepoint at a time with its byte offset as the
// cluster, so glyphs can be traced back to colours and spaces.
void AddCodepoints(hb_buffer_t* buffer, const std::string& text, std::size_t begin, std::size_t end) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    std::size_t i = begin;
    while (i < end) {
        utf8proc_int32_t codepoint = 0;
        const auto length = utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(end - i), &codepoint);
        if (length <= 0) {
            // The bad byte's own offset serves as cluster, and moving on by one byte lets decoding
            // pick up again at the next valid sequence.
            hb_buffer_add(buffer, ReplacementCharacter, static_cast<unsigned int>(i));
            ++i;
            continue;
        }
        hb_buffer_add(buffer, static_cast<hb_codepoint_t>(codepoint), static_cast<unsigned int>(i));
        i += static_cast<std::size_t>(length);
    }
}

void ShapeParagraph(hb_buffer_t* buffer, const RichText& rich, std::size_t begin, std::size_t end,
                    ShapedText& out) {
    // Glyphs of earlier paragraphs are already in the list, so this paragraph's range starts at
    // the current size.
    const std::size_t first = out.glyphs.size();
    if (begin < end) {
        // Removes the previous paragraph's glyphs; without this they would be mixed with the new
        // codepoints.
        hb_buffer_clear_contents(buffer);
        AddCodepoints(buffer, rich.plain, begin, end);
        hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
        // Script and direction are guessed from the buffer's codepoints, so this has to follow
        // AddCodepoints and precede hb_shape.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(out.face->ShapingFont(), buffer, nullptr, 0);

        unsigned int count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        const int extra = out.syntheticBold ? out.face->SyntheticBoldAdvance() : 0;
        for (unsigned int g = 0; g < count; ++g) {
            ShapedText::Glyph glyph;
            glyph.glyphId = infos[g].codepoint;
            glyph.cluster = infos[g].cluster;
            // Glyphs with no advance, such as combining marks, get no bold widening, which would
            // push the following text away from its base letter.
            glyph.advance = positions[g].x_advance + (positions[g].x_advance != 0 ? extra : 0);
            glyph.xOffset = positions[g].x_offset;
            glyph.yOffset = positions[g].y_offset;
            glyph.colorIndex = rich.ColorIndexAt(glyph.cluster);
            glyph.isSpace = rich.plain[glyph.cluster] == ' ';
            out.glyphs.push_back(glyph);
        }
    }
    // An empty paragraph is recorded too, with begin equal to end, so a blank line still takes up
    // a line.
    out.paragraphs.push_back({first, out.glyphs.size()});
}

} // namespace

ShapedText Shaper::Shape(const Font& font, bool bold, std::string_view text, bool richText) {
    ShapedText out;
    out.face = &font.Face(bold);
    out.syntheticBold = font.NeedsSyntheticBold(bold);
    out.metrics = out.face->GetMetrics();

    RichText rich = RichText::Parse(text, richText);
    // Only the palette is moved out; the plain text and runs are still needed for shaping below.
    out.palette = std::move(rich.palette);
    if (rich.plain.empty()) {
        return out;
    }
    BufferPtr buffer(hb_buffer_create());
    out.glyphs.reserve(rich.plain.size());
    std::size_t begin = 0;
    // The newline itself is never shaped. "a\n" gives the paragraph [0, 1) and then, with begin at
    // 2, an empty last one.
    while (true) {
        const auto newline = rich.plain.find('\n', begin);
        const auto end = newline == std::string::npos ? rich.plain.size() : newline;
        ShapeParagraph(buffer.get(), rich, begin, end, out);
        if (newline == std::string::npos) {
            break;
        }
        begin = newline + 1;
    }
    return out;
}

} // namespace Zarvek::Platform
