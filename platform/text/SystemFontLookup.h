#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct _FcConfig;

namespace Zarvek::Platform {

// Asks fontconfig for installed font files, through a configuration of its own loaded
// when the lookup is made (so nothing depends on fontconfig's process-wide state). The
// text engine uses one, once, for the platform's built-in default font and its bold style.
class SystemFontLookup {
public:
    SystemFontLookup();
    ~SystemFontLookup();
    SystemFontLookup(const SystemFontLookup&) = delete;
    SystemFontLookup& operator=(const SystemFontLookup&) = delete;

    // One installed face: its file, the face's index inside it, family and whether
    // fontconfig rates its weight bold or heavier.
    struct Match {
        std::filesystem::path file;
        int faceIndex = 0;
        std::string family;
        bool isBold = false;
    };

    // The best face for a fontconfig pattern ("sans-serif:lang=ru") that has a glyph for
    // requiredCharacter; empty when fontconfig has nothing suitable.
    std::optional<Match> Find(std::string_view pattern, char32_t requiredCharacter) const;

private:
    // Unused where the faces come with the program instead (a browser page).
    [[maybe_unused]] _FcConfig* _config = nullptr;
};

} // namespace Zarvek::Platform
