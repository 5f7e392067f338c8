/*
 * Finds a font file by asking fontconfig for candidates in order of preference and taking the
 * first that qualifies. Find parses the pattern, applies the substitutions, sorts the fonts and
 * passes each prepared candidate to ToMatch, which rejects those lacking the character or a file.
 * The configuration loaded by the constructor serves every search and is released by the
 * destructor.
 */
#include "platform/text/SystemFontLookup.h"

#include <memory>

#include <fontconfig/fontconfig.h>

namespace Zarvek::Platform {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

std::optional<SystemFontLookup::Match> ToMatch(FcPattern* font, char32_t requiredCharacter) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
        !FcCharSetHasChar(charset, static_cast<FcChar32>(requiredCharacter))) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) {
        return std::nullopt;
    }
    SystemFontLookup::Match match;
    // The string belongs to the pattern, which Find destroys after each candidate, so the match
    // keeps its own copy.
    match.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(font, FC_INDEX, 0, &match.faceIndex);
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family) {
        match.family = reinterpret_cast<const char*>(family);
    }
    // A font that states no weight keeps this value and counts as not bold.
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    match.isBold = weight >= FC_WEIGHT_BOLD;
    return match;
}

} // namespace

SystemFontLookup::SystemFontLookup() : _config(FcInitLoadConfigAndFonts()) {}

SystemFontLookup::~SystemFontLookup() {
    if (_config) {
        FcConfigDestroy(_config);
    }
}

std::optional<SystemFontLookup::Match> SystemFontLookup::Find(std::string_view pattern,
                                                              char32_t requiredCharacter) const {
    // If fontconfig could not be loaded, every search comes back empty instead of failing.
    if (!_config) {
        return std::nullopt;
    }
    // FcNameParse needs a terminated string, which a string_view does not guarantee.
    const std::string patternText(pattern);
    std::unique_ptr<FcPattern, PatternDeleter> query(
        FcNameParse(reinterpret_cast<const FcChar8*>(patternText.c_str())));
    if (!query) {
        return std::nullopt;
    }
    // Both substitutions must come before the sort, which expects a pattern with the configured
    // aliases and defaults filled in.
    FcConfigSubstitute(_config, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());

    // The sorted list, not just the best match: the best one may lack the character.
    FcResult result = FcResultNoMatch;
    // FcTrue drops fonts that add no characters beyond those of earlier ones, which shortens the
    // list without losing coverage.
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
        FcFontSort(_config, query.get(), FcTrue, nullptr, &result));
    if (!fonts) {
        return std::nullopt;
    }
    for (int i = 0; i < fonts->nfont; ++i) {
        std::unique_ptr<FcPattern, PatternDeleter> font(
            FcFontRenderPrepare(_config, query.get(), fonts->fonts[i]));
        if (!font) {
            continue;
        }
        if (auto match = ToMatch(font.get(), requiredCharacter)) {
            return match;
        }
    }
    return std::nullopt;
}

} // namespace Zarvek::Platform
