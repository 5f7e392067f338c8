// Touches each library once: FreeType starts, HarfBuzz shapes a short Cyrillic string with
// its Unicode functions, utf8proc maps case. Exits non-zero on the first surprise.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>
#include <utf8proc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::puts("FreeType failed to start");
        return 1;
    }
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    // The version numbers are already copied into plain integers, so the library can go before
    // they are printed.
    FT_Done_FreeType(library);

    const char text[] = "Два игрока";
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text, -1, 0, -1);
    // Shaping needs script and direction set; the guess takes the script from the first letter
    // that has one.
    hb_buffer_guess_segment_properties(buffer);
    const bool cyrillic = hb_buffer_get_script(buffer) == HB_SCRIPT_CYRILLIC;
    hb_font_t* font = hb_font_get_empty();
    hb_shape(font, buffer, nullptr, 0);
    // The empty font has no real glyphs, yet each code point still yields one: 3 letters + 1 space
    // + 6 letters = 10, though the text is 19 bytes.
    const unsigned glyphs = hb_buffer_get_length(buffer);
    hb_buffer_destroy(buffer);

    utf8proc_uint8_t* upper = utf8proc_NFKC_Casefold(reinterpret_cast<const utf8proc_uint8_t*>("ДВА"));
    const bool folded = upper != nullptr && std::strcmp(reinterpret_cast<char*>(upper), "два") == 0;
    // utf8proc allocates the result with malloc, so the caller frees it; a null from a failed call
    // is harmless here.
    std::free(upper);

    std::printf("freetype %d.%d.%d, harfbuzz %s (%u glyphs), utf8proc %s\n", major, minor, patch,
                hb_version_string(), glyphs, utf8proc_version());
    return cyrillic && glyphs == 10 && folded ? 0 : 1;
}
