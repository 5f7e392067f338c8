#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "client/app/AppController.h"
#include "client/services/ThemeService.h"
#include "client/services/Themes.h"
#include "core/Player.h"
#include "platform/gl/FrameImage.h"
#include "platform/gl/PngWriter.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "tests/client/app/AppFixture.h"

namespace Zarvek::Client::App::Testing {
namespace {

using Core::Player;
using Platform::Vector2;

const Services::Theme& ThemeAt(int index) {
    return Services::Themes::All()[static_cast<std::size_t>(index)];
}

// A game opened on the menu, with readers for the board overlay's strokes and the panels'
// fade.
class ScreensTest : public AppFixture {
protected:
    void SetUp() override { MarkOnboarded(); }

    std::vector<Platform::Color> OverlayBarColors() const {
        std::vector<Platform::Color> colors;
        const Platform::Node& overlay = Driver().Get("Game/Frame/Overlay");
        for (std::size_t i = 0; i < overlay.ChildCount(); ++i) {
            const Platform::Node& child = overlay.Child(i);
            if (child.Name() == "Bar") {
                colors.push_back(child.GetComponent<Platform::Image>()->GetColor());
            }
        }
        return colors;
    }

    float FaderAlpha(const char* panel) const {
        const auto* fader = Driver().Get(panel).GetComponent<Platform::GroupFader>();
        return fader ? fader->Alpha() : 1.0f;
    }
};

// Section: navigation.

TEST_F(ScreensTest, TheGearOpensTheSettingsWithAFadeAndBackReturnsToTheMenu) {
    Launch();
    Driver().Tap("Gear");
    EXPECT_TRUE(IsActive("Settings"));
    EXPECT_FALSE(IsActive("Menu"));
    EXPECT_LT(FaderAlpha("Settings"), 1.0f);
    Driver().AdvanceSeconds(0.2f);
    EXPECT_FLOAT_EQ(FaderAlpha("Settings"), 1.0f);

    Driver().Tap("Btn_Назад");
    EXPECT_TRUE(IsActive("Menu"));
    EXPECT_FALSE(IsActive("Settings"));
}

TEST_F(ScreensTest, TheEffectPreviewShowsNoParticlesLeftOverFromBeforeTheSettingsWereOpened) {
    // The start-up repaint plays the preview once while the screen is hidden; showing the
    // menu right after must not freeze those particles in the box.
    Launch();
    Driver().AdvanceSeconds(1.0f);
    Driver().Tap("Gear");
    const Platform::Node& box = Driver().Get("FxPrev");
    for (std::size_t i = 0; i < box.ChildCount(); ++i) {
        EXPECT_EQ(box.Child(i).Name(), "fxbase");
    }
}

TEST_F(ScreensTest, HelpShowsTheOnboardingAndFinishingItReturnsToTheMenu) {
    Launch();
    Driver().Tap("Help");
    EXPECT_TRUE(IsActive("Onboard"));
    EXPECT_FALSE(IsActive("Menu"));
    Driver().Tap("Btn_Пропустить");
    EXPECT_TRUE(IsActive("Menu"));
    EXPECT_FALSE(IsActive("Onboard"));
}

// Section: orientation.

// A window size and whether it counts as landscape.
struct OrientationCase {
    int width;
    int height;
    bool landscape;
};

void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

// The game screen's layout for each window of the table.
class OrientationTest : public ScreensTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(OrientationTest, TheWindowShapeChoosesTheLayout) {
    const OrientationCase& param = GetParam();
    Launch(param.width, param.height);
    Driver().Tap("Btn_Два игрока");
    EXPECT_EQ(Game().IsLandscape(), param.landscape);
    const Platform::Node& top = Driver().Get("Game/Top");
    // Portrait: a bar across the top; landscape: the left column.
    const Vector2 anchorMax = param.landscape ? Vector2{0.0f, 1.0f} : Vector2{1.0f, 1.0f};
    EXPECT_EQ(top.AnchorMax(), anchorMax);
}

INSTANTIATE_TEST_SUITE_P(Windows, OrientationTest,
                         ::testing::Values(OrientationCase{720, 1280, false},
                                           OrientationCase{1000, 1000, true},
                                           OrientationCase{1280, 720, true},
                                           OrientationCase{999, 1000, false}));

TEST_F(ScreensTest, TurningTheWindowLaysOutEveryScreenAgainOnlyWhenTheOrientationFlips) {
    Launch(720, 1280);
    Driver().Tap("Btn_Два игрока");
    Driver().Resize(1280, 720);
    EXPECT_TRUE(Game().IsLandscape());
    EXPECT_EQ(Driver().Get("Game/Top").AnchorMax(), (Vector2{0.0f, 1.0f}));
    EXPECT_EQ(Driver().Get("Brand").AnchorMin(), (Vector2{0.31f, 0.5f}));

    // Still wider than tall: the screens keep their layout even where one was moved by hand.
    Driver().Get("Brand").SetAnchors({0.2f, 0.2f}, {0.2f, 0.2f});
    Driver().Resize(1400, 800);
    EXPECT_EQ(Driver().Get("Brand").AnchorMin(), (Vector2{0.2f, 0.2f}));

    Driver().Resize(720, 1280);
    EXPECT_FALSE(Game().IsLandscape());
    EXPECT_EQ(Driver().Get("Game/Top").AnchorMax(), (Vector2{1.0f, 1.0f}));
}

TEST_F(ScreensTest, AResizeMidMatchRedrawsTheEarlierStrikesInTheirColours) {
    Launch();
    Driver().Tap("Btn_Два игрока");
    // X strikes on row 0, then O on row 7.
    PlayCells({{0, 0}, {7, 0}, {0, 1}, {7, 1}, {0, 2}, {7, 2}});
    Driver().AdvanceSeconds(0.5f);
    const Services::Theme& theme = ThemeAt(0);
    ASSERT_EQ(Game().StruckLines().size(), 2u);

    Driver().Resize(800, 1400);
    const std::vector<Platform::Color> bars = OverlayBarColors();
    ASSERT_EQ(bars.size(), 2u) << "each strike drawn again once, the old strokes gone";
    EXPECT_TRUE(ColorNear(bars[0], theme.PieceColor(Player::X)));
    EXPECT_TRUE(ColorNear(bars[1], theme.PieceColor(Player::O)));
    EXPECT_EQ(Game().StruckLines().size(), 2u);
}

// Section: theme switch.

TEST_F(ScreensTest, ChoosingAThemeRepaintsHiddenScreensAndTheBoard) {
    Launch();
    Driver().Tap("Btn_Два игрока");
    PlayCell(3, 3);
    Driver().Tap("Game/Bottom/Btn_Меню");
    Driver().Tap("Gear");
    Driver().Tap("Row_Terracotta");

    const Services::Theme& terra = ThemeAt(4);
    EXPECT_EQ(StoredInt("zarvek_theme"), 4);
    EXPECT_TRUE(ColorNear(App().ClearColor(), terra.Bg));
    // Hidden screens, through their tags.
    EXPECT_TRUE(ColorNear(ImageColor("Game"), terra.Bg.WithAlpha(0.6f)));
    EXPECT_TRUE(ColorNear(ImageColor("Onboard"), terra.Bg.WithAlpha(0.6f)));
    EXPECT_TRUE(ColorNear(Driver().Get("OTitle").GetComponent<Platform::Label>()->GetColor(), terra.Accent));
    // The game screen's own repaint and the board, re-rendered from the kept match.
    EXPECT_TRUE(
        ColorNear(Driver().Get("Game/Top/ChipX/Name").GetComponent<Platform::Label>()->GetColor(), terra.X));
    EXPECT_TRUE(ColorNear(ImageColor("Game/Frame/Board/Cell_3_3/Mark"), terra.X));
}

// Section: backdrop.

// An asset folder with small pictures for some themes (no fonts: the default font serves).
class BackdropTest : public ScreensTest {
protected:
    Platform::AssetLocator Assets() {
        const std::filesystem::path folder = Folder() / "assets";
        std::filesystem::create_directories(folder / "bg");
        WritePicture(folder / "bg/neon_d.png", 40, 20);
        WritePicture(folder / "bg/neon_p.png", 20, 40);
        WritePicture(folder / "bg/terra_p.png", 24, 48);
        return Platform::AssetLocator(folder);
    }

    static void WritePicture(const std::filesystem::path& path, int width, int height) {
        Platform::FrameImage image;
        image.width = width;
        image.height = height;
        image.pixels.assign(static_cast<std::size_t>(width * height), Platform::Color32{40, 80, 120, 255});
        ASSERT_TRUE(Platform::PngWriter::Write(image, path.string()));
    }

    const Platform::Image& Backdrop() const {
        return *Driver().Get("Backdrop").GetComponent<Platform::Image>();
    }

    int PictureWidth() const { return Backdrop().GetSprite()->GetTexture()->Width(); }
};

TEST_F(BackdropTest, ThePictureFollowsTheOrientationAndTheTheme) {
    Launch(720, 1280, Assets());
    ASSERT_TRUE(Backdrop().IsEnabled());
    EXPECT_EQ(PictureWidth(), 20);
    EXPECT_EQ(Backdrop().GetColor(), Platform::Color::White());

    Driver().Resize(1280, 720);
    EXPECT_EQ(PictureWidth(), 40);

    // A theme without pictures shows the clear colour, still under the vignette.
    Game().App()->Theme().Select(1);
    Driver().AdvanceFrames(1);
    EXPECT_FALSE(Backdrop().IsEnabled());
    EXPECT_TRUE(IsActive("Backdrop/Vignette"));
}

TEST_F(BackdropTest, AStoredThemeOutsideTheTableTakesTheNearestPictures) {
    StoreInt("zarvek_theme", 9);
    Launch(720, 1280, Assets());
    ASSERT_TRUE(Backdrop().IsEnabled());
    EXPECT_EQ(PictureWidth(), 24);
}

} // namespace
} // namespace Zarvek::Client::App::Testing
