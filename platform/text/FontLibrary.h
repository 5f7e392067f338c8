#pragma once

#include <memory>

struct FT_LibraryRec_;

namespace Zarvek::Platform {

// The FreeType library instance that every opened face belongs to. Faces share it through
// a shared pointer, so a font a label still holds stays usable after the engine that
// loaded it is gone.
class FontLibrary {
public:
    // Throws std::runtime_error when FreeType cannot start (out of memory).
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    FT_LibraryRec_* Handle() const { return _library; }

private:
    FT_LibraryRec_* _library = nullptr;
};

} // namespace Zarvek::Platform
