// Renders the game board offscreen into PNGs for a person to look at: a mid-game position
// in every theme with three struck lines, one in each strike style; the floating numbers
// and the combo banner in flight; the board in landscape; and the choice overlay with two
// and with three options, in portrait and landscape. The pieces, lines and choices come
// from real game states and the rules' own previews, so what shows is what a match shows.
//
// Usage: zarvek_snap_board OUTPUT_FOLDER (run under SDL_VIDEODRIVER=offscreen).
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "client/services/CaptureFxService.h"
#include "client/services/SpriteSet.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/StrikeStyle.h"
#include "client/services/Theme.h"
#include "client/services/Themes.h"
#include "client/ui/BoardView.h"
#include "client/ui/ChoiceOverlay.h"
#include "client/ui/GameFx.h"
#include "client/ui/HookList.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "core/GameState.h"
#include "platform/app/Application.h"
#include "platform/app/TestDriver.h"
#include "platform/random/RandomSource.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"
#include "platform/text/TextEngine.h"
#include "platform/time/RoutineHost.h"
#include "tools/snap/support/SnapshotCamera.h"

namespace {

using namespace Zarvek;
using Client::Services::StrikeStyle;
using Client::Services::Theme;
using Client::Services::Themes;
using Client::UI::BoardView;
using Client::UI::ChoiceOverlay;
using Client::UI::GameFx;
using Client::UI::HookList;
using Client::UI::Themed;
using Client::UI::ThemeRole;
using Client::UI::UiKit;
using Core::Pos;
using Platform::Node;

// A position some twenty moves in: three struck lines (X along row 1, O on an
// anti-diagonal, X down column 1) among live pieces of both sides.
const std::vector<const char*> MidGame{
    "x.o.....", //
    ".XXXo...", //
    ".o.x..O.", //
    "..x..O.o", //
    ".X..O.x.", //
    ".X.o....", //
    ".X..x.o.", //
    "o.......", //
};

// Row 3 offers X two ways at (3, 3): a bare triple, or a run through O at (3, 5) for 4.
// Row 5 offers three bare triples at (5, 2).
const std::vector<const char*> Choices{
    "..o.....", //
    ".o..x...", //
    "....o...", //
    ".xx.xo..", //
    "..o....o", //
    "xx.xx...", //
    "...o....", //
    "o.....x.", //
};

Core::GameState StateOf(const std::vector<const char*>& rows) {
    std::vector<std::int32_t> flat(64, 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < 8; ++c) {
            const char ch = rows[r][c];
            flat[r * 8 + c] = ch == 'x' ? 1 : ch == 'o' ? 2 : ch == 'X' ? -1 : ch == 'O' ? -2 : 0;
        }
    }
    return Core::GameState::FromSnapshot(flat, Core::Player::X, 3, 1);
}

// One game screen's board and choice overlay, with everything they need, on a window of
// the given size.
class BoardScene {
public:
    BoardScene(int width, int height) : _width(width), _height(height), _app(Platform::AssetLocator()) {
        _app.Resize(width, height);
        _sprites.Fill();
        _sprites.Font = _app.Text().LoadFont("LiberationSans-Regular");
        if (!_sprites.Font) {
            _sprites.Font = _app.Text().DefaultFont();
        }
        const auto theme = [this] { return Current(); };
        _kit = std::make_unique<UiKit>(_sprites, theme, _reskin, _shadows, _host);
        _strike = std::make_unique<Client::Services::StrikeRenderer>(_sprites.Bar, _sprites.Disc, _random);
        _particles = std::make_unique<Client::Services::CaptureFxService>(_host, _sprites.Disc, _sprites.Ring,
                                                                          _random);

        Platform::Image& panel = _kit->Panel("Game", _app.Canvas(), Current().Bg);
        UiKit::Stretch(panel.GetNode(), 0, 0, 0, 0);
        Themed::Tag(panel, ThemeRole::Bg);
        _board = std::make_unique<BoardView>(_app.Canvas(), theme, _sprites.Round, _sprites.Glow, _sprites.X,
                                             _sprites.O, nullptr, _host, _random);
        _board->Build(panel.GetNode());
        _board->SetLandscapeReserve(290.0f);
        _board->SetReserves(288.0f, 165.0f);
        _board->SetLandscape(width >= height);
        _fx = std::make_unique<GameFx>(
            _host, *_kit, [this] { return _board.get(); }, *_particles, *_strike, theme,
            [this] { return _style; }, [] { return Client::Services::CaptureFx::FullJuice; }, _sprites.Glow);
        _choice = std::make_unique<ChoiceOverlay>(
            *_kit, theme, *_strike, [this] { return _style; }, [this] { return _fx.get(); }, _sprites.X,
            _sprites.O, _host);
        _choice->Build(panel.GetNode());
        _choice->ApplyLayout(width >= height);
    }

    // Taken down while the host still runs: the cells' press feedback talks to it.
    ~BoardScene() {
        Node& root = _app.Canvas();
        while (root.ChildCount() > 0) {
            root.Child(root.ChildCount() - 1).Destroy();
        }
        _app.Tree().ReleaseDestroyed();
    }
    BoardScene(const BoardScene&) = delete;
    BoardScene& operator=(const BoardScene&) = delete;

    // Repaints everything in theme `index` the way a theme change does.
    void ShowTheme(std::size_t index) {
        _theme = index;
        const Theme t = Current();
        _app.SetClearColor(t.Bg);
        Themed::ApplyUnder(_app.Canvas(), t);
        _reskin->RunAll();
        _shadows->RunAll();
        _board->ApplyTheme();
        _driver.AdvanceFrames(1);
    }

    // The mid-game board with its three strikes, each in another style, in the striker's
    // colour at the game's thickness.
    void ShowMidGame() {
        _fx->ClearTransient();
        _board->RenderState(StateOf(MidGame));
        const Theme t = Current();
        Strike(StrikeStyle::Dissolve, {Pos(1, 1), Pos(1, 2), Pos(1, 3)}, t.X);
        Strike(StrikeStyle::Spray, {Pos(2, 6), Pos(3, 5), Pos(4, 4)}, t.O);
        Strike(StrikeStyle::NeonGlow, {Pos(4, 1), Pos(5, 1), Pos(6, 1)}, t.X);
        _driver.AdvanceFrames(2);
    }

    // Floating score, chip-less combo banner and a line flash caught mid-flight.
    void ShowFloats() {
        ShowMidGame();
        const auto captures = StateOf(Choices).Preview(Pos(3, 3));
        _fx->FloatScore(captures[0].Options()[1], 1);
        _fx->FloatCombo(8);
        _driver.AdvanceSeconds(0.2f);
    }

    // The overlay for the move at `at` of the choice board, on the axis with several ways.
    void ShowChoice(Pos at) {
        _fx->ClearTransient();
        const Core::GameState state = StateOf(Choices);
        _board->RenderState(state);
        for (const auto& capture : state.Preview(at)) {
            if (capture.Options().size() > 1) {
                _choice->Show("Что зачеркнуть?", state.Board(), at, state.Current(), capture.Options(), 1,
                              nullptr);
            }
        }
        _driver.AdvanceSeconds(0.3f);
    }
    void HideChoice() { _choice->Panel()->SetActive(false); }

    void SetStyle(StrikeStyle style) { _style = style; }
    const Platform::DrawList& Frame() const { return _app.Draw(); }
    Platform::Color ClearColor() const { return _app.ClearColor(); }
    const Theme& Current() const { return Themes::All().at(_theme); }
    int Width() const { return _width; }
    int Height() const { return _height; }

private:
    void Strike(StrikeStyle style, std::vector<Pos> cells, Platform::Color col) {
        _style = style;
        _fx->DrawStrike(cells, 14.0f, &_lines, col);
    }

    int _width;
    int _height;
    std::size_t _theme = 0;
    StrikeStyle _style = StrikeStyle::Dissolve;
    Platform::Application _app;
    Platform::TestDriver _driver{_app};
    Platform::RoutineHost _host{_app.Scheduler()};
    Platform::RandomSource _random{7};
    Client::Services::SpriteSet _sprites;
    std::shared_ptr<HookList> _reskin = std::make_shared<HookList>();
    std::shared_ptr<HookList> _shadows = std::make_shared<HookList>();
    std::unique_ptr<UiKit> _kit;
    std::unique_ptr<Client::Services::StrikeRenderer> _strike;
    std::unique_ptr<Client::Services::CaptureFxService> _particles;
    std::unique_ptr<BoardView> _board;
    std::unique_ptr<GameFx> _fx;
    std::unique_ptr<ChoiceOverlay> _choice;
    Client::Services::StrikeRenderer::Bag _lines;
};

bool WriteFrame(Tools::SnapshotCamera& camera, const BoardScene& scene, const std::filesystem::path& path) {
    return camera.Write(scene.Frame(), scene.ClearColor(), scene.Width(), scene.Height(), path);
}

int Run(const std::filesystem::path& out) {
    std::filesystem::create_directories(out);
    Tools::SnapshotCamera camera;
    bool ok = true;

    {
        BoardScene portrait(720, 1280);
        for (std::size_t i = 0; i < Themes::Count; ++i) {
            portrait.ShowTheme(i);
            portrait.ShowMidGame();
            ok = WriteFrame(camera, portrait, out / ("board_" + portrait.Current().BgKey + ".png")) && ok;
        }
        for (const std::size_t i : {std::size_t{0}, Themes::Count - 1}) {
            portrait.ShowTheme(i);
            portrait.ShowFloats();
            ok = WriteFrame(camera, portrait, out / ("board_floats_" + portrait.Current().BgKey + ".png")) &&
                 ok;
        }
        for (const std::size_t i : {std::size_t{0}, Themes::Count - 1}) {
            portrait.ShowTheme(i);
            const std::string key = portrait.Current().BgKey;
            portrait.ShowChoice(Pos(3, 3));
            ok = WriteFrame(camera, portrait, out / ("choice_two_portrait_" + key + ".png")) && ok;
            portrait.SetStyle(StrikeStyle::NeonGlow);
            portrait.ShowChoice(Pos(5, 2));
            ok = WriteFrame(camera, portrait, out / ("choice_three_portrait_" + key + ".png")) && ok;
            portrait.SetStyle(StrikeStyle::Dissolve);
            portrait.HideChoice();
        }
    }
    {
        BoardScene landscape(1280, 720);
        landscape.ShowTheme(2);
        landscape.ShowMidGame();
        ok = WriteFrame(camera, landscape, out / "board_landscape_royale.png") && ok;
        landscape.ShowChoice(Pos(3, 3));
        ok = WriteFrame(camera, landscape, out / "choice_two_landscape_royale.png") && ok;
        landscape.ShowChoice(Pos(5, 2));
        ok = WriteFrame(camera, landscape, out / "choice_three_landscape_royale.png") && ok;
    }
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT_FOLDER\n";
        return EXIT_FAILURE;
    }
    try {
        return Run(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "zarvek_snap_board: " << e.what() << "\n";
        return EXIT_FAILURE;
    }
}
