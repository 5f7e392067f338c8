// Checks the camera the snapshot programs share: the PNG it writes has the frame's size, a
// path it cannot write is reported, and a picture without glow settings gets the default
// glow rather than whatever the picture before it asked for.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/gfx/DrawList.h"
#include "platform/gl/BloomSettings.h"
#include "tools/snap/support/SnapshotCamera.h"

namespace {

using Zarvek::Platform::BloomSettings;
using Zarvek::Platform::Color;
using Zarvek::Platform::DrawList;
using Zarvek::Platform::Rect;
using Zarvek::Platform::Vector2;
using Zarvek::Tools::SnapshotCamera;

std::vector<char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The big-endian 32-bit value at `offset`: the IHDR width sits at 16 and the height at 20.
std::uint32_t BigEndianAt(const std::vector<char>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    }
    return value;
}

// One camera for the suite, since a GL context is slow to make, and a fresh folder per test.
class SnapshotCameraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _camera = std::make_unique<SnapshotCamera>(); }
    static void TearDownTestSuite() { _camera.reset(); }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _folder = std::filesystem::temp_directory_path() /
                  ("zarvek-snapcam-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::create_directories(_folder);
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    static SnapshotCamera& Camera() { return *_camera; }
    const std::filesystem::path& Folder() const { return _folder; }

    // A white square on black: bright enough that the default glow spills past its edges.
    static DrawList BrightSquare() {
        DrawList list;
        list.AddQuad(nullptr, std::nullopt,
                     {Vector2{24, 24}, Vector2{40, 24}, Vector2{40, 40}, Vector2{24, 40}}, Rect{0, 0, 1, 1},
                     Color{1, 1, 1, 1});
        return list;
    }

private:
    static std::unique_ptr<SnapshotCamera> _camera;
    std::filesystem::path _folder;
};

std::unique_ptr<SnapshotCamera> SnapshotCameraTest::_camera;

TEST_F(SnapshotCameraTest, WritesAPngOfTheFrameSize) {
    const auto path = Folder() / "frame.png";
    ASSERT_TRUE(Camera().Write(BrightSquare(), Color{0, 0, 0, 1}, 96, 64, path));
    const std::vector<char> bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_EQ(BigEndianAt(bytes, 16), 96u);
    EXPECT_EQ(BigEndianAt(bytes, 20), 64u);
}

TEST_F(SnapshotCameraTest, ReportsAPathItCannotWrite) {
    const auto path = Folder() / "missing" / "frame.png";
    EXPECT_FALSE(Camera().Write(BrightSquare(), Color{0, 0, 0, 1}, 64, 64, path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SnapshotCameraTest, OmittedGlowIsTheDefaultNotThePreviousPicturesGlow) {
    const Color black{0, 0, 0, 1};
    BloomSettings off;
    off.enabled = false;
    ASSERT_TRUE(Camera().Write(BrightSquare(), black, 64, 64, Folder() / "default.png"));
    ASSERT_TRUE(Camera().Write(BrightSquare(), black, 64, 64, Folder() / "off.png", off));
    ASSERT_TRUE(Camera().Write(BrightSquare(), black, 64, 64, Folder() / "after_off.png"));

    const auto glowing = ReadBytes(Folder() / "default.png");
    EXPECT_NE(glowing, ReadBytes(Folder() / "off.png")) << "the glow setting made no difference";
    EXPECT_EQ(glowing, ReadBytes(Folder() / "after_off.png"));
}

} // namespace
