/*
 * Separates colour tags from text in one pass. Parse copies ordinary bytes to the plain string
 * and, at each tag it accepts, records a run starting at the current plain length, using a stack
 * of open colours to know what a closing tag returns to. ColorIndexAt later finds the run covering
 * a byte by binary search, which works because runs are added in increasing order of their start.
 */
#include "platform/text/RichText.h"

#include <algorithm>
#include <optional>

namespace Zarvek::Platform {

namespace {

constexpr std::string_view OpenPrefix = "<color=#";
constexpr std::string_view CloseTag = "</color>";

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// Reads "RRGGBB" or "RRGGBBAA".
std::optional<Color> ParseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) {
        return std::nullopt;
    }
    // Alpha starts at 255, so a six-digit colour, which fills only the first three channels, is
    // opaque.
    int channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const auto high = HexDigit(hex[i]);
        const auto low = HexDigit(hex[i + 1]);
        if (!high || !low) {
            return std::nullopt;
        }
        // "8F" gives 8 * 16 + 15 = 143.
        channels[i / 2] = *high * 16 + *low;
    }
    return Color::FromBytes(channels[0], channels[1], channels[2], channels[3]);
}

// An opening tag at the start of text: its colour and length.
std::optional<std::pair<Color, std::size_t>> ParseOpenTag(std::string_view text) {
    if (!text.starts_with(OpenPrefix)) {
        return std::nullopt;
    }
    // The longest tag is "<color=#RRGGBBAA>"; looking further would only find other text.
    const auto close = text.substr(0, OpenPrefix.size() + 9).find('>', OpenPrefix.size());
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    const auto color = ParseHexColor(text.substr(OpenPrefix.size(), close - OpenPrefix.size()));
    if (!color) {
        return std::nullopt;
    }
    return std::pair{*color, close + 1};
}

} // namespace

// Finds the first run starting after the offset and steps back one. For
// "a<color=#FF0000>b</color>c" the runs are {1, 0} and {2, -1}, so offset 0 precedes them all and
// gives -1, offset 1 gives 0 and offset 2 gives -1 again.
int RichText::ColorIndexAt(std::uint32_t offset) const {
    const auto after =
        std::upper_bound(runs.begin(), runs.end(), offset,
                         [](std::uint32_t value, const Run& run) { return value < run.begin; });
    return after == runs.begin() ? -1 : std::prev(after)->colorIndex;
}

RichText RichText::Parse(std::string_view text, bool tagsEnabled) {
    RichText result;
    if (!tagsEnabled || text.find('<') == std::string_view::npos) {
        result.plain.assign(text);
        return result;
    }
    result.plain.reserve(text.size());
    std::vector<int> open;
    auto startRun = [&] {
        const auto begin = static_cast<std::uint32_t>(result.plain.size());
        const int index = open.empty() ? -1 : open.back();
        // Adjacent tags with no text between them share a start; overwriting the run keeps one run
        // per start, with the last tag deciding.
        if (!result.runs.empty() && result.runs.back().begin == begin) {
            result.runs.back().colorIndex = index;
        } else {
            result.runs.push_back({begin, index});
        }
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto rest = text.substr(i);
        if (rest.front() == '<') {
            if (const auto tag = ParseOpenTag(rest)) {
                // The index is taken before the colour is appended, so it points at the new
                // palette entry.
                open.push_back(static_cast<int>(result.palette.size()));
                result.palette.push_back(tag->first);
                startRun();
                i += tag->second;
                continue;
            }
            if (!open.empty() && rest.starts_with(CloseTag)) {
                open.pop_back();
                startRun();
                i += CloseTag.size();
                continue;
            }
        }
        // A '<' that opens no accepted tag is also copied here, and scanning resumes at the very
        // next byte.
        result.plain.push_back(rest.front());
        ++i;
    }
    return result;
}

} // namespace Zarvek::Platform
