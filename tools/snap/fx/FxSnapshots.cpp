// Renders the strike styles and the capture effects offscreen so their look can be
// reviewed: for a dark and a light theme, one picture per strike style (three strokes of
// different lengths and directions on a board-sized panel) and one per capture effect, a
// few frames into its flight over a struck line. The capture effects run in the game
// itself, through its real start-up, a real move and the game's own effect code (screen
// flash and board shake included), so the pictures show what a player sees.
// Usage: zarvek_snap_fx OUTPUT_FOLDER.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "client/app/GameController.h"
#include "client/app/GameRuntime.h"
#include "client/services/CaptureFx.h"
#include "client/services/CaptureFxNames.h"
#include "client/services/SpriteSet.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/StrikeStyles.h"
#include "client/services/Theme.h"
#include "client/services/Themes.h"
#include "client/ui/SettingsScreen.h"
#include "core/Pos.h"
#include "platform/app/Application.h"
#include "platform/app/TestDriver.h"
#include "platform/audio/AudioDevice.h"
#include "platform/random/RandomSource.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/store/PreferenceStore.h"
#include "platform/time/RoutineHost.h"
#include "tools/snap/support/SnapshotCamera.h"

namespace {

using namespace Zarvek;
using Client::Services::CaptureFx;
using Client::Services::CaptureFxNames;
using Client::Services::SpriteSet;
using Client::Services::StrikeRenderer;
using Client::Services::StrikeStyle;
using Client::Services::StrikeStyles;
using Client::Services::Theme;
using Platform::Color;
using Platform::Node;
using Platform::Vector2;
using Tools::SnapshotCamera;

constexpr int Width = 720;
constexpr int Height = 1280;
constexpr float Cell = 74.0f;
constexpr float Gap = 6.0f;
constexpr float Content = 8.0f * Cell + 7.0f * Gap;
constexpr float Delta = 1.0f / 60.0f;
constexpr std::uint32_t Seed = 7;

// Where the game's board overlay puts the centre of a cell: row 0 on top, column 0 left.
Vector2 CellCenter(Core::Pos p) {
    const float half = Content / 2.0f;
    return {(Cell + Gap) * static_cast<float>(p.C) + Cell / 2.0f - half,
            half - Cell / 2.0f - (Cell + Gap) * static_cast<float>(p.R)};
}

std::vector<Vector2> Centers(const std::vector<Core::Pos>& cells) {
    std::vector<Vector2> out;
    for (const Core::Pos& p : cells) {
        out.push_back(CellCenter(p));
    }
    return out;
}

std::vector<Core::Pos> Line(Core::Pos from, int dr, int dc, int length) {
    std::vector<Core::Pos> out;
    for (int i = 0; i < length; ++i) {
        out.push_back(Core::Pos{from.R + dr * i, from.C + dc * i});
    }
    return out;
}

// One picture: a fresh application with the theme's background, a board-sized panel with
// an overlay centred on it, and a caption above.
class Stage {
public:
    Stage(const SpriteSet& sprites, const Theme& theme, const std::string& caption)
        : _app(Platform::AssetLocator()), _host(_app.Scheduler()) {
        _app.Resize(Width, Height);
        _app.SetClearColor(theme.Bg);
        Node& root = _app.Canvas();

        Node& panel = StrikeRenderer::NewRect("Board", root);
        panel.SetSizeDelta({Content + 36.0f, Content + 36.0f});
        auto& image = panel.AddComponent<Platform::Image>();
        image.SetSprite(sprites.Round);
        image.SetType(Platform::Image::Type::Sliced);
        image.SetColor(theme.Surface);
        _overlay = &StrikeRenderer::NewRect("Overlay", panel);
        _overlay->SetSizeDelta({Content, Content});

        Node& title = StrikeRenderer::NewRect("Caption", root);
        title.SetAnchoredPosition({0.0f, Content / 2.0f + 90.0f});
        title.SetSizeDelta({680.0f, 80.0f});
        auto& label = title.AddComponent<Platform::Label>();
        label.SetText(caption);
        label.SetFontSize(44.0f);
        label.SetBold(true);
        label.SetAlignment(Platform::Alignment::MiddleCenter);
        label.SetColor(theme.Ink);
    }

    Node& Overlay() { return *_overlay; }
    Node& Canvas() { return _app.Canvas(); }
    Platform::RoutineHost& Host() { return _host; }

    void Advance(int frames) {
        for (int i = 0; i < frames; ++i) {
            _app.Step(Delta);
        }
    }

    bool Write(SnapshotCamera& camera, const std::filesystem::path& path) {
        _app.Step(0.0f); // lay out and build the draw list without moving time on
        return camera.Write(_app.Draw(), _app.ClearColor(), Width, Height, path);
    }

private:
    Platform::Application _app;
    Platform::RoutineHost _host;
    Node* _overlay = nullptr;
};

std::string FileTag(const std::string& name) {
    std::string out;
    for (char c : name) {
        out += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool SnapStrikes(SnapshotCamera& camera, const SpriteSet& sprites, const Theme& theme,
                 const std::filesystem::path& out) {
    bool ok = true;
    for (int s = 0; s < StrikeStyles::Count; ++s) {
        const auto style = static_cast<StrikeStyle>(s);
        Stage stage(sprites, theme, StrikeStyles::Name(style));
        Platform::RandomSource random(Seed);
        const StrikeRenderer strike(sprites.Bar, sprites.Disc, random);
        // A bare triple, a long diagonal, a vertical through the board and a lone-cell mark.
        strike.Render(stage.Overlay(), Centers(Line({1, 1}, 0, 1, 3)), 14.0f, theme.X, style);
        strike.Render(stage.Overlay(), Centers(Line({2, 0}, 1, 1, 6)), 14.0f, theme.O, style);
        strike.Render(stage.Overlay(), Centers(Line({0, 7}, 1, 0, 8)), 14.0f, theme.Strike, style);
        strike.Render(stage.Overlay(), Centers(Line({6, 1}, -1, 1, 4)), 14.0f, theme.X, style);
        strike.Render(stage.Overlay(), Centers({{4, 5}}), 14.0f, theme.Strike, style);
        ok &= stage.Write(camera,
                          out / ("fx_strike_" + std::to_string(s) + "_" + FileTag(theme.Name) + ".png"));
    }
    return ok;
}

// One run of the game with the theme and the capture effect stored as a player would have
// chosen them, on a preference file in a fresh temporary folder.
class GameRun {
public:
    GameRun(int themeIndex, CaptureFx fx) {
        _prefs = std::filesystem::temp_directory_path() /
                 ("zarvek-snap-fx-" + std::to_string(::getpid()) + "-" + std::to_string(themeIndex) + "-" +
                  std::to_string(static_cast<int>(fx)));
        std::filesystem::remove_all(_prefs);
        std::filesystem::create_directories(_prefs);
        Platform::PreferenceStore store(_prefs / "prefs.json");
        store.SetInt("zarvek_theme", themeIndex);
        store.SetInt(Client::UI::SettingsScreen::FxPrefKey, static_cast<int>(fx));
        store.SetInt("zarvek_onboarded", 1);
        store.Save();
        Platform::AudioDeviceOptions audio;
        audio.deviceName = "no such device";
        _runtime = std::make_unique<Client::App::GameRuntime>(_prefs / "prefs.json", audio);
        _runtime->App().Resize(Width, Height);
        _driver = std::make_unique<Platform::TestDriver>(_runtime->App());
        _driver->AdvanceFrames(2);
    }

    ~GameRun() {
        _driver.reset();
        _runtime.reset();
        std::filesystem::remove_all(_prefs);
    }

    Platform::TestDriver& Driver() { return *_driver; }
    Client::App::GameController& Game() { return *_runtime->Controller(); }

    void Tap(Core::Pos p) { _driver->Tap("Cell_" + std::to_string(p.R) + "_" + std::to_string(p.C)); }

    void Settle() {
        for (int i = 0; i < 600 && Game().IsBusy(); ++i) {
            _driver->AdvanceFrames(1);
        }
    }

    bool Write(SnapshotCamera& camera, const std::filesystem::path& path) {
        Platform::Application& app = _runtime->App();
        app.Step(0.0f); // lay out and build the draw list without moving time on
        return camera.Write(app.Draw(), app.ClearColor(), Width, Height, path, Game().Bloom());
    }

private:
    std::filesystem::path _prefs;
    std::unique_ptr<Client::App::GameRuntime> _runtime;
    std::unique_ptr<Platform::TestDriver> _driver;
};

bool SnapCaptures(SnapshotCamera& camera, int themeIndex, const Theme& theme,
                  const std::filesystem::path& out) {
    // The line's lead-in before the strike, then far enough into the effect that every
    // particle kind is on its way and the twinkles' start delays have mostly run out.
    constexpr int Frames = 4 + 8;
    bool ok = true;
    for (int f = 0; f < CaptureFxNames::Count; ++f) {
        const auto fx = static_cast<CaptureFx>(f);
        GameRun run(themeIndex, fx);
        run.Driver().Tap("Btn_Два игрока");
        // X's triple on row 3 runs into O's two pieces beside it: a five-cell strike.
        for (const Core::Pos p : {Core::Pos{3, 1}, Core::Pos{3, 4}, Core::Pos{3, 2}, Core::Pos{3, 5}}) {
            run.Tap(p);
            run.Settle();
        }
        run.Tap({3, 3});
        run.Driver().AdvanceFrames(Frames);
        ok &=
            run.Write(camera, out / ("fx_capture_" + std::to_string(f) + "_" + FileTag(theme.Name) + ".png"));
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: zarvek_snap_fx OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    SnapshotCamera camera;

    SpriteSet sprites;
    sprites.Fill();

    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bool ok = true;
    const auto& themes = Client::Services::Themes::All();
    for (const int index : {0, static_cast<int>(themes.size()) - 1}) {
        const Theme& theme = themes[static_cast<std::size_t>(index)];
        ok &= SnapStrikes(camera, sprites, theme, out);
        ok &= SnapCaptures(camera, index, theme, out);
    }
    return ok ? 0 : 1;
}
