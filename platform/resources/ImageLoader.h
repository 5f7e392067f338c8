#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

class AssetLocator;

// Loads PNG and JPEG pictures from the asset folder by resource name ("bg/night_d" finds
// bg/night_d.png, .jpg or .jpeg) into textures, bottom row first. Used at start-up for the
// optional backdrop pictures; a missing or undecodable picture comes back as null.
class ImageLoader {
public:
    explicit ImageLoader(const AssetLocator& assets) : _assets(assets) {}

    std::shared_ptr<Texture> Load(std::string_view resourceName) const;

    // Decodes one image file; null when it cannot be read or decoded.
    static std::shared_ptr<Texture> Decode(const std::filesystem::path& file);

private:
    const AssetLocator& _assets;
};

} // namespace Zarvek::Platform
