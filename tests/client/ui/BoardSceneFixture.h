#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/services/CaptureFx.h"
#include "client/services/CaptureFxService.h"
#include "client/services/SpriteSet.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/StrikeStyle.h"
#include "client/services/Theme.h"
#include "client/services/Themes.h"
#include "client/ui/BoardView.h"
#include "client/ui/GameFx.h"
#include "client/ui/HookList.h"
#include "client/ui/UiKit.h"
#include "core/Board.h"
#include "core/CaptureResolution.h"
#include "core/Pos.h"
#include "platform/app/Application.h"
#include "platform/app/TestDriver.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/random/RandomSource.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"
#include "platform/time/RoutineHost.h"

namespace Zarvek::Client::UI::Testing {

// A headless game screen in miniature: an application on the 720 x 1280 reference window
// with a "Game" panel over the canvas, the kit, the strike renderer and particle service,
// and — once built — a board view with the game screen's reserves and the game effects
// wired to it. Theme, strike style and capture effect are plain fields the getters read, so
// a test switches them like the settings screen would. Shakes draw from their own seeded
// source, replayed by `shakeReplay` to predict where the frame goes. Taps on cells land
// in `taps`.
class BoardSceneFixture : public ::testing::Test {
public:
    // A capture along `cells` (the first three are the core, the rest its extension).
    static Core::CaptureResolution Line(Core::Axis axis, std::vector<Core::Pos> cells);

protected:
    static constexpr std::uint32_t Seed = 20250101;
    static constexpr float Delta = Platform::TestDriver::DefaultDelta;

    using SpritePtr = std::shared_ptr<const Platform::Sprite>;

    BoardSceneFixture() {
        driver.Resize(720, 1280);
        game = &app.Canvas().CreateChild("Game");
        UiKit::Stretch(*game, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    // The scene's press-feedback components talk to `host` when they go, so everything is
    // taken down while the host still exists.
    ~BoardSceneFixture() override {
        Platform::Node& root = app.Canvas();
        while (root.ChildCount() > 0) {
            root.Child(root.ChildCount() - 1).Destroy();
        }
        app.Tree().ReleaseDestroyed();
    }

    // The board under the game panel with the game screen's reserves, drawn against
    // `canvas` (the real canvas root unless a test gives a stand-in of its own size).
    BoardView& BuildBoard(Platform::Node* canvas = nullptr) {
        board = std::make_unique<BoardView>(
            canvas ? *canvas : app.Canvas(), theme, sprites.Round, sprites.Glow, sprites.X, sprites.O,
            [this](int r, int c) { taps.emplace_back(r, c); }, host, shakeRandom);
        board->Build(*game);
        board->SetLandscapeReserve(290.0f);
        board->SetReserves(288.0f, 165.0f);
        return *board;
    }

    // A stand-in canvas of exactly this size: a real window always has the reference area.
    Platform::Node& SizedCanvas(Platform::Vector2 size) {
        Platform::Node& node = app.Canvas().CreateChild("SizedCanvas");
        node.SetSizeDelta(size);
        return node;
    }

    void SelectTheme(std::string_view name) {
        for (std::size_t i = 0; i < Services::Themes::Count; ++i) {
            if (Services::Themes::All()[i].Name == name) {
                themeIndex = i;
                return;
            }
        }
        FAIL() << "no theme called " << name;
    }
    const Services::Theme& CurrentTheme() const { return Services::Themes::All()[themeIndex]; }

    void Frames(int n = 1) { driver.AdvanceFrames(n); }
    // Starts a frame in which no time passes, so a routine started now makes its first
    // step at exactly its starting values.
    void ZeroDeltaFrame() { app.Clock().Advance(0.0f); }
    void Seconds(float s) { driver.AdvanceSeconds(s); }

    static std::vector<std::string> ChildNames(const Platform::Node& parent) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
            out.push_back(parent.Child(i).Name());
        }
        return out;
    }
    static int CountNamed(const Platform::Node& parent, std::string_view name) {
        int n = 0;
        for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
            n += parent.Child(i).Name() == name ? 1 : 0;
        }
        return n;
    }
    static Platform::Image& ImageOf(const Platform::Node& node) {
        auto* image = node.GetComponent<Platform::Image>();
        EXPECT_NE(image, nullptr) << node.Name() << " has no image";
        return *image;
    }

    static SpritePtr MakeSprite(int side, float border = 0.0f);
    static Services::SpriteSet StandInSprites();

    Platform::Application app{Platform::AssetLocator("/nonexistent-zarvek-assets")};
    Platform::TestDriver driver{app};
    Platform::RoutineHost host{app.Scheduler()};
    Platform::RandomSource random{Seed};
    Platform::RandomSource shakeRandom{Seed + 1};
    Platform::RandomSource shakeReplay{Seed + 1};

    std::size_t themeIndex = 0;
    ThemeGetter theme = [this] { return Services::Themes::All()[themeIndex]; };
    Services::StrikeStyle strikeStyle = Services::StrikeStyle::Dissolve;
    Services::CaptureFx captureFx = Services::CaptureFx::FullJuice;

    Services::SpriteSet sprites = StandInSprites();
    std::shared_ptr<HookList> reskinHooks = std::make_shared<HookList>();
    std::shared_ptr<HookList> shadowHooks = std::make_shared<HookList>();
    UiKit ui{sprites, theme, reskinHooks, shadowHooks, host};
    Services::StrikeRenderer strike{sprites.Bar, sprites.Disc, random};
    Services::CaptureFxService particles{host, sprites.Disc, sprites.Ring, random};

    Platform::Node* game = nullptr;
    std::vector<Core::Pos> taps;
    std::unique_ptr<BoardView> board;
    GameFx fx{host,        ui,    [this] { return board.get(); }, particles,
              strike,      theme, [this] { return strikeStyle; }, [this] { return captureFx; },
              sprites.Glow};
};

} // namespace Zarvek::Client::UI::Testing
