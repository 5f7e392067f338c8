// Renders every screen offscreen so its look can be reviewed: for each theme and for a
// portrait, a landscape and a square window, the five onboarding steps, the menu, the settings (a few
// frames into the effect miniature), the game mid-match, the game with a choice open and
// the result card at the end of a bot-against-bot match, and the lobby. Each picture is a fresh
// application wired the way the game wires its screens: the backdrop's vignette, the
// screen's build, the repaint in the game's order, the orientation layout, then a few
// frames. Usage: zarvek_snap_screens OUTPUT_FOLDER.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "client/services/CaptureFx.h"
#include "client/services/CaptureFxService.h"
#include "client/services/SpriteFactory.h"
#include "client/services/SpriteSet.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/StrikeStyle.h"
#include "client/services/Theme.h"
#include "client/services/Themes.h"
#include "client/ui/BoardView.h"
#include "client/ui/GameFx.h"
#include "client/ui/GameScreen.h"
#include "client/ui/HookList.h"
#include "client/ui/LobbyScreen.h"
#include "client/ui/MenuScreen.h"
#include "client/ui/OnboardingScreen.h"
#include "client/ui/ScreenPlatform.h"
#include "client/ui/SettingsScreen.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "core/Difficulty.h"
#include "core/GameState.h"
#include "core/HeuristicBot.h"
#include "core/Pos.h"
#include "platform/app/Application.h"
#include "platform/app/TestDriver.h"
#include "platform/random/RandomSource.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"
#include "platform/store/PreferenceStore.h"
#include "platform/time/RoutineHost.h"
#include "tools/snap/support/SnapshotCamera.h"

namespace {

using namespace Zarvek;
using Client::Services::SpriteSet;
using Client::Services::Theme;
using Client::UI::UiKit;
using Core::GameState;
using Core::Player;
using Core::Pos;
using Platform::Color;
using Platform::Node;

constexpr float Delta = 1.0f / 60.0f;
constexpr std::uint32_t Seed = 11;
constexpr float StrikeThickness = 14.0f;

// A window shape the screens are drawn in, and the tag its pictures carry.
struct Orientation {
    const char* tag;
    int width;
    int height;

    bool Landscape() const { return width >= height; }
};

// The square window counts as landscape: the tightest case of the landscape layouts.
constexpr Orientation Orientations[] = {
    {"portrait", 720, 1280}, {"landscape", 1280, 720}, {"square", 1000, 1000}};

// A struck line as the game remembers it for redrawing.
struct StruckLine {
    std::vector<Pos> cells;
    Color color;
};

// One picture: a fresh application of the window's size with everything a screen is built
// from, the theme getter reading `themeIndex`, and the backdrop's vignette behind the screens.
class Stage {
public:
    Stage(const SpriteSet& painted, const Client::Services::SpriteSet::SpritePtr& vignette, int theme,
          const Orientation& orientation)
        : themeIndex(theme), landscape(orientation.Landscape()), _width(orientation.width),
          _height(orientation.height), app(Platform::AssetLocator()), sprites(painted) {
        sprites.Font = app.Text().LoadFont("LiberationSans-Regular");
        kit = std::make_unique<UiKit>(sprites, ThemeFn(), reskinHooks, shadowHooks, host);
        app.Resize(_width, _height);
        app.SetClearColor(T().Bg);

        Node& backdrop = app.Canvas().CreateChild("Backdrop");
        UiKit::Stretch(backdrop, 0.0f, 0.0f, 0.0f, 0.0f);
        Node& shade = backdrop.CreateChild("Vignette");
        UiKit::Stretch(shade, 0.0f, 0.0f, 0.0f, 0.0f);
        auto& image = shade.AddComponent<Platform::Image>();
        image.SetSprite(vignette);
        image.SetColor({0.0f, 0.0f, 0.0f, 0.32f});
        image.SetRaycastTarget(false);
    }

    ~Stage() {
        Node& root = app.Canvas();
        while (root.ChildCount() > 0) {
            root.Child(root.ChildCount() - 1).Destroy();
        }
        app.Tree().ReleaseDestroyed();
    }

    Theme T() const { return Client::Services::Themes::All().at(static_cast<std::size_t>(themeIndex)); }
    Client::UI::ThemeGetter ThemeFn() const {
        return [this] { return T(); };
    }
    Client::UI::ScreenPlatform Env() { return {prefs, app.Text(), random, host}; }

    // The game's repaint order: tagged nodes, the screens' own steps, the hook lists, then
    // the steps that come after the hooks (the settings screen's).
    void Reskin(const std::function<void()>& screens, const std::function<void()>& afterHooks = {}) {
        Client::UI::Themed::ApplyUnder(app.Canvas(), T());
        if (screens) {
            screens();
        }
        reskinHooks->RunAll();
        shadowHooks->RunAll();
        if (afterHooks) {
            afterHooks();
        }
    }

    void Advance(int frames) {
        for (int i = 0; i < frames; ++i) {
            app.Step(Delta);
        }
    }

    bool Write(Tools::SnapshotCamera& camera, const std::filesystem::path& path) {
        app.Step(0.0f); // lay out and build the draw list without moving time on
        return camera.Write(app.Draw(), app.ClearColor(), _width, _height, path);
    }

    int themeIndex;
    bool landscape;

private:
    int _width;
    int _height;

public:
    Platform::Application app;
    Platform::TestDriver driver{app, Delta};
    Platform::PreferenceStore prefs{std::filesystem::path()};
    Platform::RandomSource random{Seed};
    Platform::RoutineHost host{app.Scheduler()};
    SpriteSet sprites;
    std::shared_ptr<Client::UI::HookList> reskinHooks = std::make_shared<Client::UI::HookList>();
    std::shared_ptr<Client::UI::HookList> shadowHooks = std::make_shared<Client::UI::HookList>();
    std::unique_ptr<UiKit> kit;
    Client::Services::StrikeRenderer strike{sprites.Bar, sprites.Disc, random};
    Client::Services::CaptureFxService fx{host, sprites.Disc, sprites.Ring, random};
};

// The game screen with its effects, as the application wires them.
struct GameRig {
    explicit GameRig(Stage& stage) {
        const auto style = [] { return Client::Services::StrikeStyle::Dissolve; };
        game = std::make_unique<Client::UI::GameScreen>(
            *stage.kit, stage.ThemeFn(), stage.sprites, stage.strike, style, [this] { return gameFx.get(); },
            Client::UI::GameScreen::Actions{}, stage.Env());
        gameFx = std::make_unique<Client::UI::GameFx>(
            stage.host, *stage.kit, [this] { return game->Board(); }, stage.fx, stage.strike, stage.ThemeFn(),
            style, [] { return Client::Services::CaptureFx::FullJuice; }, stage.sprites.Glow);
        game->Build(stage.app.Canvas());
        stage.Reskin([this] { game->ApplyTheme(); });
        game->ApplyLayout(stage.landscape);
        stage.Advance(2);
    }

    // The board, the HUD and every strike so far, as the controller redraws them.
    void Show(const GameState& state, const std::vector<StruckLine>& lines) {
        game->Board()->RenderState(state);
        game->UpdateHud(&state, true, Player::O);
        for (const StruckLine& line : lines) {
            gameFx->DrawStrike(line.cells, StrikeThickness, nullptr, line.color);
        }
    }

    std::unique_ptr<Client::UI::GameScreen> game;
    std::unique_ptr<Client::UI::GameFx> gameFx;
};

// Plays the bot's move, remembering the lines it strikes in the mover's colour.
void PlayBotMove(Core::HeuristicBot& bot, GameState& state, std::vector<StruckLine>& lines,
                 const Theme& theme) {
    const Core::BotMove move = bot.Choose(state);
    const Color color = theme.PieceColor(state.Current());
    for (const Core::AxisCapture& capture : state.Preview(move.At)) {
        const Core::CaptureResolution* chosen = move.Choices ? move.Choices->Find(capture.Axis()) : nullptr;
        const Core::CaptureResolution& res = chosen ? *chosen : capture.Best();
        const auto crossed = res.Crossed();
        lines.push_back({std::vector<Pos>(crossed.begin(), crossed.end()), color});
    }
    state.Play(move.At, move.Choices ? *move.Choices : Core::AxisSelection{});
}

std::string Hex(Color c) {
    std::ostringstream out;
    out << std::uppercase << std::hex << std::setfill('0');
    for (const float channel : {c.r, c.g, c.b}) {
        const long v = std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
        out << std::setw(2) << v;
    }
    return out.str();
}

std::string FileName(const char* screen, const Orientation& orientation, const Theme& theme) {
    return std::string("screens_") + screen + "_" + orientation.tag + "_" + theme.BgKey + ".png";
}

bool SnapOnboarding(Stage& stage, int step, Tools::SnapshotCamera& camera,
                    const std::filesystem::path& path) {
    Client::UI::OnboardingScreen::Actions act;
    Client::UI::OnboardingScreen onboarding(
        *stage.kit, stage.ThemeFn(), stage.sprites, stage.strike,
        [] { return Client::Services::StrikeStyle::Dissolve; }, act, stage.Env());
    onboarding.Build(stage.app.Canvas());
    stage.Reskin({});
    onboarding.ApplyLayout(stage.landscape);
    onboarding.Show();
    stage.Advance(1);
    for (int i = 0; i < step; ++i) {
        stage.driver.Tap("Onboard/OBtns/Btn_Далее");
    }
    stage.Advance(30);
    return stage.Write(camera, path);
}

bool SnapMenu(Stage& stage, Tools::SnapshotCamera& camera, const std::filesystem::path& path) {
    stage.prefs.SetInt(Client::UI::MenuScreen::KWinsX, 7);
    stage.prefs.SetInt(Client::UI::MenuScreen::KWinsO, 4);
    Client::UI::MenuScreen menu(*stage.kit, stage.ThemeFn(), stage.sprites, stage.reskinHooks, {},
                                stage.Env());
    menu.Build(stage.app.Canvas());
    stage.Reskin([&] { menu.ApplyTheme(); });
    stage.Advance(1);
    menu.ApplyLayout(stage.landscape);
    menu.RefreshStats();
    stage.Advance(2);
    return stage.Write(camera, path);
}

bool SnapSettings(Stage& stage, Tools::SnapshotCamera& camera, const std::filesystem::path& path) {
    Client::UI::SettingsScreen settings(
        *stage.kit, stage.host, stage.ThemeFn(), [&stage] { return stage.themeIndex; }, {}, stage.strike,
        stage.fx, stage.sprites, stage.reskinHooks, stage.Env());
    settings.Build(stage.app.Canvas());
    stage.Reskin({}, [&] { settings.ApplyTheme(); });
    settings.ApplyLayout(stage.landscape);
    stage.Advance(2);
    // A fresh miniature for the laid-out box, caught in flight.
    settings.PlayFxPreview();
    stage.Advance(9);
    return stage.Write(camera, path);
}

bool SnapLobby(Stage& stage, Tools::SnapshotCamera& camera, const std::filesystem::path& path) {
    Client::UI::LobbyScreen lobby(*stage.kit, stage.ThemeFn(), stage.sprites, {}, stage.Env());
    lobby.Build(stage.app.Canvas());
    stage.Reskin({});
    lobby.ApplyLayout(stage.landscape);
    lobby.Show();
    // A created room waiting for the friend, with a code half typed in the entry.
    lobby.SetCode("Код: KPRW");
    lobby.SetStatus("Ждём соперника…");
    stage.Advance(1);
    stage.driver.Tap("Lobby/LobbyCol/JoinRow/Input");
    stage.driver.Type("mz");
    stage.Advance(2);
    return stage.Write(camera, path);
}

// A scripted opening that leaves X a move at (3, 3) with two ways to strike row 3: a bare
// triple, or a run through O's piece at (3, 5).
GameState ChoiceOpening() {
    GameState state(Player::X);
    const Pos moves[] = {{3, 1}, {2, 2}, {3, 2}, {4, 4}, {3, 4}, {3, 5}, {6, 1},
                         {5, 2}, {6, 6}, {2, 5}, {1, 1}, {4, 3}, {5, 6}, {1, 6}};
    for (const Pos p : moves) {
        state.Play(p);
    }
    return state;
}

bool SnapGame(Stage& stage, bool withChoice, Tools::SnapshotCamera& camera,
              const std::filesystem::path& path) {
    GameRig rig(stage);
    GameState state = ChoiceOpening();
    rig.Show(state, {});
    if (withChoice) {
        const Pos at{3, 3};
        // As the match controller does: the bars go while the player chooses.
        rig.game->TopBar()->SetActive(false);
        rig.game->BottomBar()->SetActive(false);
        for (const Core::AxisCapture& capture : state.Preview(at)) {
            if (capture.NeedsChoice()) {
                rig.game->ShowChoice("Что зачеркнуть?", state.Board(), at, state.Current(), capture.Options(),
                                     1, [](int) {});
                break;
            }
        }
    }
    stage.Advance(30);
    return stage.Write(camera, path);
}

bool SnapResult(Stage& stage, Tools::SnapshotCamera& camera, const std::filesystem::path& path) {
    GameRig rig(stage);
    GameState state(Player::X);
    Core::HeuristicBot x(Core::Difficulty::Medium, 3);
    Core::HeuristicBot o(Core::Difficulty::Medium, 4);
    std::vector<StruckLine> lines;
    const Theme theme = stage.T();
    while (!state.IsOver()) {
        PlayBotMove(state.Current() == Player::X ? x : o, state, lines, theme);
    }
    rig.Show(state, lines);
    const std::optional<Player> winner = state.Winner();
    const std::string title =
        state.IsDraw() ? "Ничья" : (*winner == Player::X ? "Победили крестики!" : "Победили нолики!");
    const std::string score = "<color=#" + Hex(theme.X) + ">" + std::to_string(state.ScoreOf(Player::X)) +
                              "</color> <color=#" + Hex(theme.Mut) + ">:</color> <color=#" + Hex(theme.O) +
                              ">" + std::to_string(state.ScoreOf(Player::O)) + "</color>";
    rig.game->ShowResultView(title, score, winner);
    stage.Advance(45);
    return stage.Write(camera, path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: zarvek_snap_screens OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    Tools::SnapshotCamera camera;

    SpriteSet painted;
    painted.Fill();
    const auto vignette = Client::Services::SpriteFactory::MakeVignette(256);

    bool ok = true;
    const auto& themes = Client::Services::Themes::All();
    for (int t = 0; t < static_cast<int>(themes.size()); ++t) {
        const Theme& theme = themes[static_cast<std::size_t>(t)];
        for (const Orientation& orientation : Orientations) {
            const auto snap = [&](const char* screen, const auto& body) {
                Stage stage(painted, vignette, t, orientation);
                ok &= body(stage, out / FileName(screen, orientation, theme));
            };
            for (int step = 0; step < Client::UI::OnboardingScreen::StepCount; ++step) {
                const std::string name = "onboarding" + std::to_string(step);
                snap(name.c_str(),
                     [&](Stage& s, const auto& path) { return SnapOnboarding(s, step, camera, path); });
            }
            snap("menu", [&](Stage& s, const auto& path) { return SnapMenu(s, camera, path); });
            snap("lobby", [&](Stage& s, const auto& path) { return SnapLobby(s, camera, path); });
            snap("settings", [&](Stage& s, const auto& path) { return SnapSettings(s, camera, path); });
            snap("game", [&](Stage& s, const auto& path) { return SnapGame(s, false, camera, path); });
            snap("choice", [&](Stage& s, const auto& path) { return SnapGame(s, true, camera, path); });
            snap("result", [&](Stage& s, const auto& path) { return SnapResult(s, camera, path); });
        }
    }
    return ok ? 0 : 1;
}
