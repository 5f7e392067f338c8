/*
 * Settles on an asset folder once, at construction, and then resolves resource names to existing
 * files below it. Find vets the name with IsSafeName before it touches the disk, then probes the
 * extensions in order. No folder, a refused name and a missing file all give the same empty
 * result, so callers need a single check.
 */
#include "platform/resources/AssetLocator.h"

#include <array>
#include <string>
#include <system_error>

namespace Zarvek::Platform {

namespace {

bool IsFolder(const std::filesystem::path& path) {
    // Passing an error_code makes a failed query, such as denied access, count as "not there"
    // instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::optional<std::filesystem::path> DetectAssetFolder() {
    const auto exeFolder = AssetLocator::ProgramFolder();
    if (!exeFolder) {
        return std::nullopt;
    }
    const std::array candidates{*exeFolder / "assets", *exeFolder / ".." / "share" / "zarvek" / "assets"};
    for (const auto& candidate : candidates) {
        if (IsFolder(candidate)) {
            // Normalising removes the "..": a program in /usr/bin gets /usr/share/zarvek/assets.
            return candidate.lexically_normal();
        }
    }
    return std::nullopt;
}

} // namespace

AssetLocator::AssetLocator() : _folder(DetectAssetFolder()) {}

AssetLocator::AssetLocator(std::filesystem::path folder) : _folder(std::move(folder)) {}

bool AssetLocator::IsSafeName(std::string_view relativeName) {
    if (relativeName.empty() || relativeName.find('\0') != std::string_view::npos) {
        return false;
    }
    const std::filesystem::path path{std::string(relativeName)};
    if (path.is_absolute() || path.has_root_path()) {
        return false;
    }
    // Whole components are compared, so "a/../b" is refused while "a..b" is an ordinary name.
    for (const auto& part : path) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

std::optional<std::filesystem::path> AssetLocator::Find(std::string_view relativeName,
                                                        std::span<const std::string_view> extensions) const {
    if (!_folder || !IsSafeName(relativeName)) {
        return std::nullopt;
    }
    auto candidateFor = [&](std::string_view extension) {
        // The extension is appended, not substituted, so "logo.v2" with "png" becomes
        // "logo.v2.png".
        std::string name(relativeName);
        if (!extension.empty() && extension.front() != '.') {
            name += '.';
        }
        name += extension;
        return *_folder / name;
    };
    if (extensions.empty()) {
        const auto candidate = candidateFor({});
        return IsRegularFile(candidate) ? std::optional(candidate) : std::nullopt;
    }
    for (const auto extension : extensions) {
        const auto candidate = candidateFor(extension);
        if (IsRegularFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace Zarvek::Platform
