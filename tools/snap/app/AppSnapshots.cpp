// Renders the running game offscreen through its real start-up, the way a player meets it,
// in portrait, in landscape and in the window shapes around and beyond them (square, 4:3 and
// 3:4, 21:9 and 9:21): the onboarding of the first run, the menu, the settings, a two-player
// match in progress (also as an online game shows it, and mid-strike, with the effects in
// flight), the choice overlay, the
// result card and a match against the bot while it thinks. Each shape is a fresh first run
// on a preference file in a temporary folder. Usage: zarvek_snap_app OUTPUT_FOLDER.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "client/app/AppController.h"
#include "client/app/GameController.h"
#include "client/app/GameRuntime.h"
#include "client/ui/GameScreen.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "platform/app/TestDriver.h"
#include "platform/audio/AudioDevice.h"
#include "tools/snap/support/SnapshotCamera.h"

namespace {

using Zarvek::Client::App::GameController;
using Zarvek::Client::App::GameRuntime;
using Zarvek::Core::Pos;
using Zarvek::Platform::TestDriver;
using Zarvek::Tools::SnapshotCamera;

// X strikes on row 0, O answers on row 7 and strikes there; then moves that leave the board
// half full without further strikes.
const std::vector<Pos> MidMatch{{0, 0}, {7, 0}, {0, 1}, {7, 1}, {0, 2}, {7, 2}, {3, 3},
                                {4, 4}, {2, 5}, {5, 2}, {3, 6}, {6, 6}, {1, 4}, {4, 1}};
// Runs of four through (1,2) on row 1 and on column 2: two axes to choose.
const std::vector<Pos> TwoChoices{{1, 0}, {7, 0}, {1, 1}, {7, 2}, {1, 3}, {7, 4},
                                  {0, 2}, {7, 6}, {2, 2}, {5, 0}, {3, 2}, {5, 2}};

// One first run of the game at a window size, with a driver to play it and a camera to
// photograph it.
class Session {
public:
    Session(SnapshotCamera& camera, int width, int height, std::filesystem::path out, std::string tag)
        : _camera(camera), _width(width), _height(height), _out(std::move(out)), _tag(std::move(tag)) {
        _prefs =
            std::filesystem::temp_directory_path() / ("zarvek-snap-app-" + std::to_string(::getpid()) + _tag);
        std::filesystem::remove_all(_prefs);
        std::filesystem::create_directories(_prefs);
        Zarvek::Platform::AudioDeviceOptions audio;
        audio.deviceName = "no such device";
        _runtime = std::make_unique<GameRuntime>(_prefs / "prefs.json", audio);
        _runtime->App().Resize(width, height);
        _driver = std::make_unique<TestDriver>(_runtime->App());
        _driver->AdvanceFrames(2);
    }

    ~Session() {
        _driver.reset();
        _runtime.reset();
        std::filesystem::remove_all(_prefs);
    }

    TestDriver& Driver() { return *_driver; }
    GameController& Game() { return *_runtime->Controller(); }

    void Play(const std::vector<Pos>& cells) {
        for (const Pos& p : cells) {
            Tap("Cell_" + std::to_string(p.R) + "_" + std::to_string(p.C));
            Settle();
        }
    }

    void Tap(const std::string& name) { _driver->Tap(name); }

    void Settle() {
        for (int i = 0; i < 600 && Game().IsBusy(); ++i) {
            _driver->AdvanceFrames(1);
        }
    }

    bool Snap(const std::string& name) {
        // Lay out and draw without moving time on.
        _runtime->App().Step(0.0f);
        const std::filesystem::path path = _out / ("app_" + _tag + "_" + name + ".png");
        const bool ok = _camera.Write(_runtime->App().Draw(), _runtime->App().ClearColor(), _width, _height,
                                      path, Game().Bloom());
        if (ok) {
            std::cout << "  " << _camera.LastFrameStats().drawCalls << " draw calls\n";
        }
        return ok;
    }

private:
    SnapshotCamera& _camera;
    int _width;
    int _height;
    std::filesystem::path _out;
    std::string _tag;
    std::filesystem::path _prefs;
    std::unique_ptr<GameRuntime> _runtime;
    std::unique_ptr<TestDriver> _driver;
};

bool SnapOrientation(SnapshotCamera& camera, int width, int height, const std::filesystem::path& out,
                     const std::string& tag) {
    Session s(camera, width, height, out, tag);
    bool ok = true;

    s.Driver().AdvanceSeconds(0.3f);
    ok &= s.Snap("onboarding_first");
    for (int i = 0; i < 3; ++i) {
        s.Tap("Btn_Далее");
    }
    s.Driver().AdvanceSeconds(0.3f);
    ok &= s.Snap("onboarding_combo");
    s.Tap("Btn_Пропустить");
    s.Driver().AdvanceSeconds(0.3f);
    ok &= s.Snap("menu");

    s.Tap("Gear");
    s.Driver().AdvanceSeconds(0.5f);
    ok &= s.Snap("settings");
    s.Tap("Btn_Назад");

    s.Tap("Btn_Два игрока");
    s.Play(MidMatch);
    s.Driver().AdvanceSeconds(1.0f);
    ok &= s.Snap("game_midmatch");

    // The same board as an online game shows it: the player's side, the turn as theirs or
    // the opponent's, and a line of news.
    Zarvek::Client::UI::GameScreen& screen = s.Game().App()->Game();
    screen.SetOnlineSide(Zarvek::Core::Player::O);
    screen.SetOnlineNote("Соперник переподключается…");
    screen.UpdateHud(s.Game().State(), false, Zarvek::Core::Player::O);
    ok &= s.Snap("game_online");
    screen.SetOnlineSide(std::nullopt);
    screen.SetOnlineNote("");
    screen.UpdateHud(s.Game().State(), false, Zarvek::Core::Player::O);

    // Mid-strike: X completes a triple on column 7 and the effects are caught in flight.
    s.Play({{0, 7}, {5, 5}, {1, 7}, {6, 3}});
    s.Tap("Cell_2_7");
    s.Driver().AdvanceSeconds(0.12f);
    ok &= s.Snap("game_strike");
    s.Settle();

    s.Tap("Game/Bottom/Btn_Заново");
    s.Play(TwoChoices);
    s.Tap("Cell_1_2");
    s.Driver().AdvanceSeconds(0.3f);
    ok &= s.Snap("choice");
    s.Tap("Plate");
    s.Tap("Plate");
    s.Settle();

    // The rest of the board in row-major order, choosing the first plate when asked.
    for (int guard = 0; guard < 200 && !s.Game().State()->IsOver(); ++guard) {
        if (s.Game().IsChoosing()) {
            s.Tap("Plate");
        } else {
            const Pos at = *s.Game().State()->Board().EmptyCells().begin();
            s.Tap("Cell_" + std::to_string(at.R) + "_" + std::to_string(at.C));
        }
        s.Settle();
    }
    s.Driver().AdvanceSeconds(0.8f);
    ok &= s.Snap("result");

    s.Tap("Game/Result/Card/Col/RBtns/Btn_Меню");
    s.Tap("Btn_Средний");
    s.Play({{3, 3}});
    // Whatever cell the bot took, X plays the first free one of a few near the middle.
    for (const Pos& p : std::vector<Pos>{{4, 3}, {4, 4}, {3, 4}, {2, 3}}) {
        if (s.Game().State()->Board().IsEmpty(p)) {
            s.Tap("Cell_" + std::to_string(p.R) + "_" + std::to_string(p.C));
            break;
        }
    }
    s.Driver().AdvanceSeconds(0.3f);
    ok &= s.Snap("game_bot_thinking");
    return ok;
}

// The two phone orientations, then the window shapes that break a layout made for them:
// square, 4:3 on either side and the widest and tallest ratios a phone or monitor has.
struct WindowShape {
    int width;
    int height;
    const char* tag;
};
constexpr WindowShape Shapes[] = {
    {720, 1280, "portrait"}, {1280, 720, "landscape"}, {800, 800, "square"}, {1024, 768, "4x3"},
    {768, 1024, "3x4"},      {1260, 540, "21x9"},      {540, 1260, "9x21"},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT_FOLDER\n";
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    try {
        SnapshotCamera camera;
        bool ok = true;
        for (const WindowShape& shape : Shapes) {
            ok &= SnapOrientation(camera, shape.width, shape.height, out, shape.tag);
        }
        return ok ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "zarvek_snap_app: " << error.what() << "\n";
        return 1;
    }
}
