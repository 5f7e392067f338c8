/*
 * Resolves a picture's resource name through AssetLocator::Find and decodes the file it returns.
 */
#include "platform/resources/ImageLoader.h"

#include <array>

#include "platform/resources/AssetLocator.h"

namespace Zarvek::Platform {

namespace {

// The order is the preference: a .png wins over a .jpg of the same name.
constexpr std::array<std::string_view, 3> ImageExtensions{".png", ".jpg", ".jpeg"};

} // namespace

std::shared_ptr<Texture> ImageLoader::Load(std::string_view resourceName) const {
    const auto file = _assets.Find(resourceName, ImageExtensions);
    return file ? Decode(*file) : nullptr;
}

} // namespace Zarvek::Platform
