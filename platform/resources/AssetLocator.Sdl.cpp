#include "platform/resources/AssetLocator.h"

#include <system_error>

#include <SDL.h>

namespace Zarvek::Platform {

std::optional<std::filesystem::path> AssetLocator::ProgramFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && exe.has_parent_path()) {
        return exe.parent_path();
    }
    // Systems without /proc: SDL knows the base path without needing SDL_Init.
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path folder(base);
        SDL_free(base);
        return folder;
    }
    return std::nullopt;
}

} // namespace Zarvek::Platform
