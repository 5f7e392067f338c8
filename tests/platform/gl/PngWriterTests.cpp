#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "platform/gl/PngWriter.h"
#include "tests/platform/gl/OffscreenGl.h"

namespace Zarvek::Platform::Testing {
namespace {

// Reads a PNG back as RGBA, top row first (as the file stores it).
std::vector<Color32> ReadPng(const std::string& path, int& width, int& height) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return {};
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<Color32> pixels(PNG_IMAGE_SIZE(png) / 4);
    png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr);
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    return pixels;
}

// Renders a frame offscreen to have something real to write.
using PngWriterTest = OffscreenGl;

TEST_F(PngWriterTest, WritesTheFrameTopRowFirst) {
    // Red along the bottom of the frame, blue along the top.
    DrawList list;
    AddRect(list, nullptr, 0, 0, 32, 4, Color{1, 0, 0});
    AddRect(list, nullptr, 0, 28, 32, 4, Color{0, 0, 1});
    const FrameImage frame = RenderFrame(list, Color::Black(), 32, 32);
    const std::string path = OutputPath("png_orientation.png");
    ASSERT_TRUE(PngWriter::Write(frame, path));

    int width = 0;
    int height = 0;
    const std::vector<Color32> pixels = ReadPng(path, width, height);
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 32);
    EXPECT_EQ(pixels.front(), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(pixels.back(), (Color32{255, 0, 0, 255}));
}

TEST_F(PngWriterTest, RefusesAnEmptyImageOrAnUnwritablePath) {
    EXPECT_FALSE(PngWriter::Write(FrameImage{}, OutputPath("empty.png")));
    FrameImage image{2, 2, std::vector<Color32>(4)};
    EXPECT_FALSE(PngWriter::Write(image, "/nonexistent-folder/frame.png"));
    image.pixels.resize(3);
    EXPECT_FALSE(PngWriter::Write(image, OutputPath("short.png")));
}

} // namespace
} // namespace Zarvek::Platform::Testing
