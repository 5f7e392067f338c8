#include "platform/resources/AssetLocator.h"

namespace Zarvek::Platform {

// The page's data file is mounted at the root of the program's file system, with the asset
// folder as "/assets", as a build tree has it next to the executable.
std::optional<std::filesystem::path> AssetLocator::ProgramFolder() {
    return std::filesystem::path("/");
}

} // namespace Zarvek::Platform
