#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "client/app/AppController.h"
#include "client/services/ThemeService.h"
#include "client/services/Themes.h"
#include "core/Player.h"
#include "platform/base/InputEvent.h"
#include "platform/gfx/DrawList.h"
#include "platform/gl/FrameImage.h"
#include "platform/gl/PngWriter.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/Button.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Graphic.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Handle.h"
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

    // The colour a person sees at a point of the window (pixels, lower-left origin): that of
    // the last quad drawn over it, of those not (nearly) transparent.
    Platform::Color DrawnColorAt(Vector2 pixel) const {
        const auto vertices = App().Draw().Vertices();
        for (std::size_t quad = vertices.size() / 4; quad-- > 0;) {
            const Platform::DrawVertex* v = &vertices[quad * 4];
            float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
            for (int i = 1; i < 4; ++i) {
                x0 = std::min(x0, v[i].x);
                x1 = std::max(x1, v[i].x);
                y0 = std::min(y0, v[i].y);
                y1 = std::max(y1, v[i].y);
            }
            if (pixel.x >= x0 && pixel.x < x1 && pixel.y >= y0 && pixel.y < y1 && v[0].a > 0.05f) {
                return {v[0].r, v[0].g, v[0].b, v[0].a};
            }
        }
        return App().ClearColor();
    }

    // Rests the mouse (not a touch) at a window point, as a desktop player's hand does.
    void MoveMouse(Vector2 pixel) {
        Platform::InputEvent move;
        move.kind = Platform::InputEvent::Kind::PointerMove;
        move.pointerId = 0;
        move.position = pixel;
        App().QueueInput(move);
        Driver().AdvanceSeconds(0.25f);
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
    // Whatever particles the box holds now belong to a play that is running: each one
    // moves, grows, fades or is gone a few frames later.
    Platform::Node& box = Driver().Get("FxPrev");
    struct Seen {
        Platform::Handle<Platform::Node> node;
        Vector2 position;
        Platform::Vector3 scale;
        float alpha;
    };
    const auto alphaOf = [](const Platform::Node& node) {
        const auto* image = node.GetComponent<Platform::Image>();
        return image ? image->GetColor().a : 1.0f;
    };
    std::vector<Seen> particles;
    for (std::size_t i = 0; i < box.ChildCount(); ++i) {
        Platform::Node& child = box.Child(i);
        if (child.Name() != "fxbase") {
            particles.push_back({Platform::Handle<Platform::Node>(&child), child.AnchoredPosition(),
                                 child.LocalScale(), alphaOf(child)});
        }
    }
    Driver().AdvanceFrames(3);
    for (const Seen& seen : particles) {
        const Platform::Node* node = seen.node.Get();
        if (!node) {
            continue;
        }
        SCOPED_TRACE(node->Name());
        EXPECT_TRUE(node->AnchoredPosition() != seen.position || node->LocalScale() != seen.scale ||
                    alphaOf(*node) != seen.alpha)
            << "a particle frozen in the box";
    }
}

// The miniature's three marks stand at -x2, 0 and x2 for the box's width; placed for an
// older width they are clipped at the box's edges.
TEST_F(ScreensTest, TheEffectPreviewFitsItsBoxOnFirstOpeningAndAfterEachTurn) {
    Launch();
    Driver().Tap("Gear");
    for (const auto& [width, height] : {std::pair{720, 1280}, std::pair{1280, 720}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Driver().Resize(width, height);
        Driver().AdvanceFrames(1);
        const Platform::Node& box = Driver().Get("FxPrev");
        float right = 0.0f;
        for (std::size_t i = 0; i < box.ChildCount(); ++i) {
            if (box.Child(i).Name() == "fxbase") {
                right = std::max(right, box.Child(i).AnchoredPosition().x);
            }
        }
        const float x2 = std::max(0.5f * box.Size().x - 50.0f, 70.0f);
        // The right mark's outer discs stand 0.7 of a 46-unit cell beside its centre.
        EXPECT_NEAR(right, x2 + 0.7f * 46.0f, 0.01f);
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

TEST_F(ScreensTest, EveryResizeLaysTheScreensOutForTheNewShape) {
    Launch(720, 1280);
    Driver().Tap("Btn_Два игрока");
    Driver().Resize(1280, 720);
    EXPECT_TRUE(Game().IsLandscape());
    EXPECT_EQ(Driver().Get("Game/Top").AnchorMax(), (Vector2{0.0f, 1.0f}));
    EXPECT_EQ(Driver().Get("Brand").AnchorMin(), (Vector2{0.31f, 0.5f}));

    Driver().Resize(720, 1280);
    EXPECT_FALSE(Game().IsLandscape());
    EXPECT_EQ(Driver().Get("Game/Top").AnchorMax(), (Vector2{1.0f, 1.0f}));
}

// A window opened square and then widened looks as one opened wide: the scales are not
// those of the moment the window last turned.
TEST_F(ScreensTest, AWindowOpenedSquareAndWidenedLooksLikeOneOpenedWide) {
    const auto snapshot = [this] {
        std::vector<float> values;
        for (const char* path : {"Menu/Brand", "Menu/Actions", "Game/Frame"}) {
            const Platform::Rect r = Driver().CanvasRect(path);
            values.insert(values.end(), {r.x, r.y, r.width, r.height});
        }
        return values;
    };
    Launch(1280, 720);
    const std::vector<float> wide = snapshot();
    Launch(800, 800);
    Driver().Resize(1280, 720);
    Driver().AdvanceFrames(1);
    const std::vector<float> widened = snapshot();
    ASSERT_EQ(wide.size(), widened.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        EXPECT_NEAR(widened[i], wide[i], 0.01f) << "value " << i;
    }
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

// A turn of the window in one direction, and whether a strike's effects are still running
// when it turns.
struct TurnCase {
    const char* name;
    int fromWidth;
    int fromHeight;
    int toWidth;
    int toHeight;
    bool effectInFlight;
};

void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << c.name;
}

class StrikesThroughATurnTest : public ScreensTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(StrikesThroughATurnTest, EveryStrikeIsOnTheBoardAfterTheTurnAndAfterTheTurnBack) {
    const TurnCase& param = GetParam();
    Launch(param.fromWidth, param.fromHeight);
    Driver().Tap("Btn_Два игрока");
    // X strikes on row 0; O strikes on row 7 with the last move.
    PlayCells({{0, 0}, {7, 0}, {0, 1}, {7, 1}, {0, 2}});
    Driver().Tap("Cell_7_2");
    if (param.effectInFlight) {
        Driver().AdvanceSeconds(0.1f);
        ASSERT_TRUE(Game().IsBusy());
    } else {
        Settle();
    }
    for (const auto& [width, height] :
         {std::pair{param.toWidth, param.toHeight}, std::pair{param.fromWidth, param.fromHeight}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Driver().Resize(width, height);
        Settle();
        Driver().AdvanceFrames(2);
        ASSERT_EQ(Game().StruckLines().size(), 2u);
        EXPECT_EQ(OverlayBarColors().size(), 2u) << "both strikes drawn, once each";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Turns, StrikesThroughATurnTest,
    ::testing::Values(TurnCase{"PortraitToLandscape", 405, 720, 1000, 600, false},
                      TurnCase{"LandscapeToPortrait", 1000, 600, 405, 720, false},
                      TurnCase{"PortraitToLandscapeMidStrike", 405, 720, 1000, 600, true},
                      TurnCase{"LandscapeToPortraitMidStrike", 1000, 600, 405, 720, true}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// Section: how controls look.

// Hovered, a button shows its own fill a little lighter; pressed, a little darker: the same
// button, never one gone black.
TEST_F(ScreensTest, HoveredAndPressedButtonsStayRecognisablyTheSameButton) {
    Launch();
    Driver().AdvanceSeconds(0.3f);
    const Platform::Rect rect = Driver().CanvasRect("Btn_Лёгкий");
    // Inside the button but clear of its caption.
    const Vector2 spot{rect.x + 8.0f, rect.y + rect.height / 2.0f};
    const Platform::Color normal = DrawnColorAt(spot);
    const auto close = [](Platform::Color a, Platform::Color b) {
        return std::abs(a.r - b.r) <= 0.15f && std::abs(a.g - b.g) <= 0.15f && std::abs(a.b - b.b) <= 0.15f;
    };
    const auto lighter = [](Platform::Color a, Platform::Color b) {
        return a.r + a.g + a.b > b.r + b.g + b.b;
    };

    MoveMouse(spot);
    const Platform::Color hovered = DrawnColorAt(spot);
    EXPECT_TRUE(close(hovered, normal));
    EXPECT_TRUE(lighter(hovered, normal));

    MoveMouse({2.0f, 2.0f});
    Driver().Press("Btn_Лёгкий");
    Driver().AdvanceSeconds(0.25f);
    const Platform::Color pressed = DrawnColorAt(spot);
    EXPECT_TRUE(close(pressed, normal));
    EXPECT_TRUE(lighter(normal, pressed));
}

TEST_F(ScreensTest, AHoverLeftBehindByALayoutChangeUnderAStillMouseIsCleared) {
    Launch();
    Driver().AdvanceSeconds(0.3f);
    const Vector2 spot = Driver().VisibleCentre("Btn_Лёгкий");
    MoveMouse(spot);
    const auto* button = Driver().Get("Btn_Лёгкий").GetComponent<Platform::Button>();
    ASSERT_EQ(button->CurrentState(), Platform::Selectable::State::Highlighted);

    Driver().Resize(1280, 720);
    Driver().AdvanceSeconds(0.25f);
    const Platform::Graphic* under = App().Events().HitTest(App().Events().WindowToCanvas(spot));
    ASSERT_TRUE(under == nullptr || !under->GetNode().IsSelfOrDescendantOf(button->GetNode()))
        << "the layout should have moved the button away from the mouse";
    EXPECT_NE(button->CurrentState(), Platform::Selectable::State::Highlighted);
}

// The recommended level's accent outline shows beside the button: nothing drawn over it.
TEST_F(ScreensTest, TheRecommendedLevelShowsItsAccentOutline) {
    for (const int index : {0, 2, 4}) {
        StoreInt("zarvek_theme", index);
        Launch();
        Driver().AdvanceSeconds(0.3f);
        const Services::Theme& theme = ThemeAt(index);
        SCOPED_TRACE(theme.Name);
        const Platform::Rect rect = Driver().CanvasRect("Btn_Средний");
        const Platform::Color seen = DrawnColorAt({rect.XMax() + 1.0f, rect.y + rect.height / 2.0f});
        EXPECT_TRUE(ColorNear(seen.WithAlpha(1.0f), theme.Accent, 0.01f));
    }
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
