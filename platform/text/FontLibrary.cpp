/*
 * Starts one FreeType instance on construction, throwing if that fails, and shuts the same
 * instance down on destruction.
 */
#include "platform/text/FontLibrary.h"

#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Zarvek::Platform {

FontLibrary::FontLibrary() {
    if (FT_Init_FreeType(&_library) != 0) {
        throw std::runtime_error("FreeType could not be initialised");
    }
}

FontLibrary::~FontLibrary() {
    FT_Done_FreeType(_library);
}

} // namespace Zarvek::Platform
