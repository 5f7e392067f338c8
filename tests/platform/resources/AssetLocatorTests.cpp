/*
 * Builds a small asset folder on disk and looks names up in it through AssetLocator, checking
 * which file is found, when nothing is found and which names are refused. The fixture lays out the
 * same files for each test, including a decoy outside the asset folder. A last test uses the
 * default constructor, so it depends on an assets folder that the locator can find by itself.
 */
#include "platform/resources/AssetLocator.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/resources/TemporaryFolder.h"

namespace Zarvek::Platform {
namespace {

using Testing::TemporaryFolder;

// The order matters: Both exists with each extension, and the first one listed wins.
constexpr std::array<std::string_view, 2> FontExtensions{".ttf", ".otf"};

class AssetLocatorTest : public ::testing::Test {
protected:
    AssetLocatorTest() : _assets(_root.Path() / "assets") {
        _root.Write("assets/fonts/Both.ttf", "ttf");
        _root.Write("assets/fonts/Both.otf", "otf");
        _root.Write("assets/fonts/OnlyOtf.otf", "otf");
        _root.Write("assets/bg/plain", "no extension");
        // A folder with a matching name and extension, so checking mere existence would not be
        // enough.
        std::filesystem::create_directories(_root.Path() / "assets/fonts/Folder.ttf");
        // A real file just outside the asset folder, so an escaping name would find something.
        _root.Write("secret.ttf", "outside");
    }

    // Must stay declared before _assets, whose initialiser reads its path.
    TemporaryFolder _root;
    AssetLocator _assets;
};

TEST_F(AssetLocatorTest, FindsFilesByNameTryingExtensionsInOrder) {
    EXPECT_EQ(_assets.Find("fonts/Both", FontExtensions), _root.Path() / "assets/fonts/Both.ttf");
    EXPECT_EQ(_assets.Find("fonts/OnlyOtf", FontExtensions), _root.Path() / "assets/fonts/OnlyOtf.otf");
    // An extension given without its dot must work as well.
    const std::array<std::string_view, 1> withoutDot{"otf"};
    EXPECT_EQ(_assets.Find("fonts/Both", withoutDot), _root.Path() / "assets/fonts/Both.otf");
    EXPECT_EQ(_assets.Find("bg/plain"), _root.Path() / "assets/bg/plain");
}

TEST_F(AssetLocatorTest, ReportsMissingResourcesAsAbsent) {
    EXPECT_FALSE(_assets.Find("fonts/Missing", FontExtensions));
    EXPECT_FALSE(_assets.Find("fonts/Folder", FontExtensions)) << "a folder is not a resource";
    const AssetLocator nowhere(_root.Path() / "does-not-exist");
    EXPECT_FALSE(nowhere.Find("fonts/Both", FontExtensions));
}

TEST_F(AssetLocatorTest, RefusesNamesThatLeaveTheAssetFolder) {
    const std::string absolute = (_root.Path() / "secret").string();
    // The absolute name matters because joining a path with an absolute one discards the left
    // side. The explicit length 12 keeps the embedded zero byte: ten characters of fonts/Both, the
    // zero and the x.
    const std::array<std::string, 5> names{"../secret", "fonts/../../secret", absolute, "",
                                           std::string("fonts/Both\0x", 12)};
    for (const auto& name : names) {
        EXPECT_FALSE(AssetLocator::IsSafeName(name)) << name;
        EXPECT_FALSE(_assets.Find(name, FontExtensions)) << name;
    }
    EXPECT_TRUE(AssetLocator::IsSafeName("fonts/LiberationSans-Regular"));
    // Two dots are refused as a whole path component, not as the start of a longer name.
    EXPECT_TRUE(AssetLocator::IsSafeName("bg/..hidden"));
}

TEST(AssetLocatorSearchTest, FindsTheAssetsCopiedBesideTheExecutable) {
    const AssetLocator assets;
    ASSERT_TRUE(assets.Folder());
    EXPECT_EQ(assets.Folder()->filename(), "assets");
    EXPECT_TRUE(std::filesystem::is_directory(*assets.Folder() / "fonts"));
}

} // namespace
} // namespace Zarvek::Platform
