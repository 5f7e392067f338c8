#include "platform/text/SystemFontLookup.h"

#include <system_error>

#include "platform/resources/AssetLocator.h"

// A browser offers a page no font files, so the page's data file carries the faces the
// desktop's lookup usually finds: Liberation Sans, regular and bold, with Cyrillic. Every
// pattern names a sans-serif face; one asking for bold weight gets the bold file.
namespace Zarvek::Platform {

namespace {

constexpr const char* Family = "Liberation Sans";
constexpr const char* RegularFile = "fonts/LiberationSans-Regular.ttf";
constexpr const char* BoldFile = "fonts/LiberationSans-Bold.ttf";

} // namespace

SystemFontLookup::SystemFontLookup() = default;

SystemFontLookup::~SystemFontLookup() = default;

std::optional<SystemFontLookup::Match> SystemFontLookup::Find(std::string_view pattern, char32_t) const {
    const bool bold = pattern.find("weight=bold") != std::string_view::npos;
    const auto file = AssetLocator().Find(bold ? BoldFile : RegularFile);
    if (!file) {
        return std::nullopt;
    }
    Match match;
    match.file = *file;
    match.family = Family;
    match.isBold = bold;
    return match;
}

} // namespace Zarvek::Platform
