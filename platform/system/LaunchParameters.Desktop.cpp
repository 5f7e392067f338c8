#include "platform/system/LaunchParameters.h"

// The desktop game is started without parameters and is not reached through links.
namespace Zarvek::Platform {

std::optional<std::string> LaunchParameters::Get(std::string_view) {
    return std::nullopt;
}

std::optional<std::string> LaunchParameters::ShareLink(std::string_view, std::string_view) {
    return std::nullopt;
}

} // namespace Zarvek::Platform
