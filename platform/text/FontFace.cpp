/*
 * Loads a font file into memory and opens it with both FreeType and HarfBuzz, then renders glyphs
 * to coverage bitmaps on demand. Open fills the object step by step and returns null at the first
 * failure, leaving the destructor to release whatever was already created. Both libraries read
 * directly from _data, so that buffer must stay unchanged for the face's whole life. Rasterize
 * reuses the single FreeType face and its glyph slot, so every result is copied out.
 */
#include "platform/text/FontFace.h"

#include <cstring>
#include <fstream>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <hb-ot.h>
#include <hb.h>

#include "platform/text/FontLibrary.h"

namespace Zarvek::Platform {

namespace {

bool ReadFile(const std::filesystem::path& file, std::vector<unsigned char>& out) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // The upper bound keeps the later cast to unsigned int, the type of a HarfBuzz blob's length,
    // from cutting the size short.
    if (error || size == 0 || size > std::numeric_limits<unsigned int>::max()) {
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    out.resize(static_cast<std::size_t>(size));
    return stream && stream.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)) &&
           stream.gcount() == static_cast<std::streamsize>(size);
}

} // namespace

std::shared_ptr<FontFace> FontFace::Open(std::shared_ptr<FontLibrary> library,
                                         const std::filesystem::path& file, int faceIndex) {
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<FontFace> face(new FontFace());
    face->_library = std::move(library);
    if (!ReadFile(file, face->_data)) {
        return nullptr;
    }
    const auto* bytes = face->_data.data();
    const auto size = face->_data.size();
    // FreeType keeps the pointer instead of copying the bytes, so _data must not be resized from
    // here on.
    if (FT_New_Memory_Face(face->_library->Handle(), bytes, static_cast<FT_Long>(size), faceIndex,
                           &face->_ftFace) != 0 ||
        !FT_IS_SCALABLE(face->_ftFace)) {
        return nullptr;
    }
    // The blob borrows _data as well: read-only mode makes no copy, and the null destroy callback
    // leaves freeing to the vector.
    face->_hbBlob = hb_blob_create(reinterpret_cast<const char*>(bytes), static_cast<unsigned int>(size),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face->_hbFace = hb_face_create(face->_hbBlob, static_cast<unsigned int>(faceIndex));
    face->_hbFont = hb_font_create(face->_hbFace);

    hb_font_extents_t extents{};
    hb_font_get_h_extents(face->_hbFont, &extents);
    auto& metrics = face->_metrics;
    metrics.unitsPerEm = static_cast<int>(hb_face_get_upem(face->_hbFace));
    metrics.ascender = extents.ascender;
    metrics.descender = extents.descender;
    metrics.lineGap = extents.line_gap;
    // Rejects fonts whose metrics would give a zero or negative line height; ascender 800,
    // descender -200 and gap 0 give 1000.
    if (metrics.unitsPerEm <= 0 || metrics.LineHeight() <= 0) {
        return nullptr;
    }
    face->_familyName = face->_ftFace->family_name ? face->_ftFace->family_name : "";
    face->_isBold = (face->_ftFace->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    return face;
}

// Runs before the members are destroyed, so _data and the FontLibrary still exist while the
// handles that depend on them are released. The handles may be null after a failed Open;
// HarfBuzz's destroy functions accept that, while FreeType's is guarded.
FontFace::~FontFace() {
    hb_font_destroy(_hbFont);
    hb_face_destroy(_hbFace);
    hb_blob_destroy(_hbBlob);
    if (_ftFace) {
        FT_Done_Face(_ftFace);
    }
}

std::uint32_t FontFace::GlyphIndex(char32_t codepoint) const {
    return static_cast<std::uint32_t>(FT_Get_Char_Index(_ftFace, static_cast<FT_ULong>(codepoint)));
}

bool FontFace::Rasterize(std::uint32_t glyphId, int pixelSize, bool embolden, Bitmap& out) {
    // Cleared first and filled only after rendering succeeds, so a false return leaves an empty
    // bitmap.
    out = Bitmap{};
    if (pixelSize != _pixelSize) {
        if (FT_Set_Pixel_Sizes(_ftFace, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
            // Forgets the remembered size, so the next call with a positive size sets it again
            // instead of trusting the face's state.
            _pixelSize = 0;
            return false;
        }
        _pixelSize = pixelSize;
    }
    // Light hinting only snaps vertically, so the glyph keeps the unhinted advance the
    // shaper measured with.
    if (FT_Load_Glyph(_ftFace, glyphId, FT_LOAD_TARGET_LIGHT) != 0) {
        return false;
    }
    FT_GlyphSlot slot = _ftFace->glyph;
    if (embolden) {
        FT_GlyphSlot_Embolden(slot);
    }
    // Only 8-bit gray is accepted, because the copy below assumes one byte per pixel.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int row = 0; row < out.height; ++row) {
        // Copies row by row because pitch, the byte step between source rows, can differ from the
        // width: with width 5 and pitch 8, row 2 moves from offset 16 to offset 10. A glyph
        // without pixels, such as a space, skips the loop and still succeeds.
        std::memcpy(out.coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width),
                    bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch,
                    static_cast<std::size_t>(out.width));
    }
    return true;
}

} // namespace Zarvek::Platform
