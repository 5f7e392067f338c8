#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace Zarvek::Platform {

class FontLibrary;

// One font file opened twice over the same bytes: as a HarfBuzz font for shaping (in font
// units, so one shaping serves every size) and as a FreeType face for rasterising glyphs at
// a pixel size. Fonts hold one face per weight; the shaper and the glyph atlas use them.
class FontFace {
public:
    // Vertical metrics in font units; descender is negative (below the baseline).
    struct Metrics {
        int unitsPerEm = 1000;
        int ascender = 800;
        int descender = -200;
        int lineGap = 0;

        int LineHeight() const { return ascender - descender + lineGap; }
    };

    // One rendered glyph: coverage bytes, top row first, and the offset of its top-left
    // corner from the pen position on the baseline (left to the right, top upwards).
    struct Bitmap {
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        std::vector<std::uint8_t> coverage;
    };

    // Null when the file cannot be read or is not a font FreeType and HarfBuzz accept.
    static std::shared_ptr<FontFace> Open(std::shared_ptr<FontLibrary> library,
                                          const std::filesystem::path& file, int faceIndex = 0);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const Metrics& GetMetrics() const { return _metrics; }
    const std::string& FamilyName() const { return _familyName; }
    bool IsBold() const { return _isBold; }
    hb_font_t* ShapingFont() const { return _hbFont; }
    // The glyph for a character; 0 (.notdef) when the face has none.
    std::uint32_t GlyphIndex(char32_t codepoint) const;
    // The extra advance, in font units, that synthetic emboldening gives a glyph.
    int SyntheticBoldAdvance() const { return _metrics.unitsPerEm / 24; }

    // Renders a glyph with an em of pixelSize pixels; with embolden the outline is thickened
    // the way the extra advance above assumes. False when the glyph cannot be rendered.
    bool Rasterize(std::uint32_t glyphId, int pixelSize, bool embolden, Bitmap& out);

private:
    FontFace() = default;

    std::shared_ptr<FontLibrary> _library;
    std::vector<unsigned char> _data;
    FT_FaceRec_* _ftFace = nullptr;
    hb_blob_t* _hbBlob = nullptr;
    hb_face_t* _hbFace = nullptr;
    hb_font_t* _hbFont = nullptr;
    Metrics _metrics;
    std::string _familyName;
    bool _isBold = false;
    int _pixelSize = 0;
};

} // namespace Zarvek::Platform
