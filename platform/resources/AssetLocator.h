#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace Zarvek::Platform {

// Knows where the game's asset folder is and turns resource names ("fonts/X",
// "bg/night_d") into files inside it. The text engine and the image loader ask it for
// fonts and pictures. A resource that is not there is simply absent; a name that would
// reach outside the folder is never looked up.
class AssetLocator {
public:
    // Looks for `assets/` next to the running executable (a build tree), then for the
    // installed data folder `../share/zarvek/assets` beside the executable's folder.
    AssetLocator();
    // Uses exactly this folder, whether or not it exists (tests build their own).
    explicit AssetLocator(std::filesystem::path folder);

    // The asset folder in use; empty when none was found.
    const std::optional<std::filesystem::path>& Folder() const { return _folder; }

    // The first existing regular file named relativeName plus one of the extensions, tried
    // in order (".png" and "png" mean the same; no extensions: the name as it is).
    std::optional<std::filesystem::path> Find(std::string_view relativeName,
                                              std::span<const std::string_view> extensions = {}) const;

    // True when the name stays inside the asset folder: relative, no ".." component and no
    // NUL byte.
    static bool IsSafeName(std::string_view relativeName);

    // The folder the running program lives in: the executable's on the desktop, the root of
    // the page's preloaded files in a browser. Empty when the system does not say.
    static std::optional<std::filesystem::path> ProgramFolder();

private:
    std::optional<std::filesystem::path> _folder;
};

} // namespace Zarvek::Platform
