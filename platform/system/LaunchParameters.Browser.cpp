/*
 * Passes launch queries to the page's C functions and turns their malloc strings into owned C++
 * strings.
 */
#include "platform/system/LaunchParameters.h"

#include <cstdlib>

namespace Zarvek::Platform {

namespace {

extern "C" {
// Strings from malloc, or null.
char* zarvek_launch_get(const char* name);
char* zarvek_launch_share_link(const char* name, const char* value);
}

// Takes ownership of text and frees it after copying, so the caller must not use the pointer
// again; null becomes nullopt, while an empty string stays a present value.
std::optional<std::string> Take(char* text) {
    if (!text) {
        return std::nullopt;
    }
    std::string result(text);
    std::free(text);
    return result;
}

} // namespace

std::optional<std::string> LaunchParameters::Get(std::string_view name) {
    // The temporary string supplies the terminating null a string_view may lack.
    return Take(zarvek_launch_get(std::string(name).c_str()));
}

std::optional<std::string> LaunchParameters::ShareLink(std::string_view name, std::string_view value) {
    return Take(zarvek_launch_share_link(std::string(name).c_str(), std::string(value).c_str()));
}

} // namespace Zarvek::Platform
