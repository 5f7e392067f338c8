#include "platform/resources/ImageLoader.h"

#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

// Decoding on the desktop: SDL_image.
namespace Zarvek::Platform {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

} // namespace

std::shared_ptr<Texture> ImageLoader::Decode(const std::filesystem::path& file) {
    SurfacePtr decoded(IMG_Load(file.c_str()));
    if (!decoded) {
        return nullptr;
    }
    // SDL_PIXELFORMAT_RGBA32 is R, G, B, A in memory on every byte order, as Color32 is.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba || rgba->w <= 0 || rgba->h <= 0) {
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(rgba->w, rgba->h);
    const auto rowBytes = static_cast<std::size_t>(rgba->w) * sizeof(Color32);
    auto pixels = texture->MutablePixels();
    if (SDL_MUSTLOCK(rgba.get())) {
        SDL_LockSurface(rgba.get());
    }
    // Images are stored top row first; textures keep the bottom row first.
    for (int y = 0; y < rgba->h; ++y) {
        const auto* source =
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        auto* target =
            pixels.data() + static_cast<std::size_t>(rgba->h - 1 - y) * static_cast<std::size_t>(rgba->w);
        std::memcpy(target, source, rowBytes);
    }
    if (SDL_MUSTLOCK(rgba.get())) {
        SDL_UnlockSurface(rgba.get());
    }
    texture->Apply();
    return texture;
}

} // namespace Zarvek::Platform
