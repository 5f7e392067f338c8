#include "platform/resources/ImageLoader.h"

#include <cstdlib>
#include <cstring>

#include <emscripten/emscripten.h>

// Decoding in a browser: the page's loader hands every picture of the data file to the
// browser's own image decoder while it loads (the build links with preload plugins), so a
// picture arrives here already decoded, top row first, as 8-bit RGBA.
namespace Zarvek::Platform {

std::shared_ptr<Texture> ImageLoader::Decode(const std::filesystem::path& file) {
    int width = 0;
    int height = 0;
    char* decoded = emscripten_get_preloaded_image_data(file.c_str(), &width, &height);
    if (!decoded) {
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        std::free(decoded);
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(width, height);
    const auto rowBytes = static_cast<std::size_t>(width) * sizeof(Color32);
    auto pixels = texture->MutablePixels();
    // Textures keep the bottom row first.
    for (int y = 0; y < height; ++y) {
        std::memcpy(pixels.data() +
                        static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width),
                    decoded + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
    std::free(decoded);
    texture->Apply();
    return texture;
}

} // namespace Zarvek::Platform
