#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Zarvek::Platform {

// What the program was started with, where that is part of how it is started: a page's address
// and its query ("?room=KPRW") in a browser. The desktop game reads no command line, so there
// it has none and makes no links.
class LaunchParameters {
public:
    LaunchParameters() = delete;

    // The value of the parameter name in the page's query, decoded; none when absent.
    static std::optional<std::string> Get(std::string_view name);
    // The page's own address (without its query and fragment) with name=value as its query,
    // encoded: a link that starts the game with that parameter. None off the web.
    static std::optional<std::string> ShareLink(std::string_view name, std::string_view value);
};

} // namespace Zarvek::Platform
