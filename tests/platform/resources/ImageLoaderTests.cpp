/*
 * Writes small pictures into a temporary asset folder and loads them through ImageLoader, which
 * finds them by way of an AssetLocator. The tests check the row order and colours of a good
 * picture and that failures come back as null.
 */
#include "platform/resources/ImageLoader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/resources/AssetLocator.h"
#include "tests/platform/resources/TemporaryFolder.h"

namespace Zarvek::Platform {
namespace {

using Testing::TemporaryFolder;

// Three different colours make a flipped or shifted row visible. The alpha of 128 would also
// reveal lost alpha or premultiplied colour.
constexpr Color32 Red{255, 0, 0, 255};
constexpr Color32 Green{0, 255, 0, 128};
constexpr Color32 Blue{0, 0, 255, 255};

// Saves a 2 x 3 PNG whose rows, top to bottom, are red, half-transparent green and blue.
void WriteStripedPng(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    // RGBA32 stores the bytes as red, green, blue, alpha on any byte order, which is what lets the
    // rows be written as Color32 below.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 3, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    const Color32 rows[3] = {Red, Green, Blue};
    for (int y = 0; y < 3; ++y) {
        // The pitch is in bytes and may exceed the 8 bytes of two pixels, so the row is found by
        // byte arithmetic before the cast.
        auto* row =
            reinterpret_cast<Color32*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
        row[0] = rows[y];
        row[1] = rows[y];
    }
    ASSERT_EQ(IMG_SavePNG(surface, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

class ImageLoaderTest : public ::testing::Test {
protected:
    ImageLoaderTest() : _assets(_root.Path()), _loader(_assets) {}

    // The declaration order is the construction order: the locator needs the folder's path, and
    // the loader needs the locator.
    TemporaryFolder _root;
    AssetLocator _assets;
    ImageLoader _loader;
};

TEST_F(ImageLoaderTest, LoadsPngBottomRowFirst) {
    WriteStripedPng(_root.Path() / "bg/night_d.png");
    const auto texture = _loader.Load("bg/night_d");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Height(), 3);
    for (int x = 0; x < 2; ++x) {
        // Row 0 is the bottom of the picture, so the colours come back in the reverse of the order
        // they were written in.
        EXPECT_EQ(texture->GetPixel(x, 0), Blue);
        EXPECT_EQ(texture->GetPixel(x, 1), Green);
        EXPECT_EQ(texture->GetPixel(x, 2), Red);
    }
}

TEST_F(ImageLoaderTest, MissingOrBrokenPicturesAreAbsent) {
    // The name resolves to a real file here, so this case gets past the lookup and fails at
    // decoding.
    _root.Write("bg/broken_p.png", "this is not a picture");
    WriteStripedPng(_root.Path() / "outside.png");
    EXPECT_EQ(_loader.Load("bg/missing_d"), nullptr);
    EXPECT_EQ(_loader.Load("bg/broken_p"), nullptr);
    EXPECT_EQ(_loader.Load("bg/../../outside"), nullptr);
}

} // namespace
} // namespace Zarvek::Platform
