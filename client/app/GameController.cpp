// Start-up, the every-frame step and the shortcuts to the screens.

#include "client/app/GameController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "client/services/NetClient.h"
#include "client/services/ThemeService.h"
#include "client/services/Themes.h"
#include "client/services/WebPortal.h"
#include "client/ui/GameFx.h"
#include "client/ui/GameScreen.h"
#include "client/ui/LobbyScreen.h"
#include "client/ui/MenuScreen.h"
#include "client/ui/OnboardingScreen.h"
#include "client/ui/SettingsScreen.h"
#include "platform/net/ServerEndpoint.h"
#include "platform/scene/Node.h"
#include "platform/store/PreferenceStore.h"
#include "platform/system/LaunchParameters.h"
#include "platform/text/TextEngine.h"

namespace Zarvek::Client::App {

using Platform::Node;
using Platform::Routine;

namespace {

// Runs a routine so that a failure inside it ends it quietly instead of reaching the frame
// loop: the game writes no log and goes on without the animation or wait that failed.
Routine Guarded(Routine body) {
    try {
        co_await std::move(body);
    } catch (...) {
    }
}

} // namespace

GameController::GameController(Node& node, AppContext context)
    : Component(node), _context(context), _host(context.App.Scheduler()), _uiHost(context.App.Scheduler()),
      _reskinHooks(std::make_shared<UI::HookList>()), _shadowHooks(std::make_shared<UI::HookList>()) {
    // The application outlives every step it runs, but not necessarily this node: the step
    // holds a weak handle and does nothing once the controller is gone.
    _frameStep = _context.App.AddEveryFrame([self = Platform::Handle<GameController>(this)] {
        if (GameController* controller = self.Get()) {
            controller->EveryFrame();
        }
    });
    _context.App.Events().OnKeyCommand().Add([self = Platform::Handle<GameController>(this)](auto key) {
        if (GameController* controller = self.Get()) {
            controller->OnKeyCommand(key);
        }
    });
}

GameController::~GameController() {
    // The routines refer to the screens and services; they go first.
    _host.StopAll();
    _uiHost.StopAll();
}

std::string GameController::OnlineUrl() {
    return "wss://" + std::string(Platform::ServerEndpoint::Host) +
           std::string(Platform::ServerEndpoint::Path);
}

std::size_t GameController::DrawnLineCount() const {
    return static_cast<std::size_t>(std::count_if(
        _lines.begin(), _lines.end(), [](const Platform::Handle<Node>& line) { return !line.IsGone(); }));
}

void GameController::EveryFrame() {
    if (!_startUpDone) {
        // Set first: a start-up that failed half-way is not tried again every frame.
        _startUpDone = true;
        StartUp();
    }
    NetPoll();
    // A first run's onboarding comes before the link's room.
    if (const Node* menu = MenuPanel(); _linkRoom && menu && menu->IsActiveInHierarchy()) {
        const std::string code = std::move(*_linkRoom);
        _linkRoom.reset();
        JoinLinkRoom(code);
    }
    if (!_portalReadySent && Services::WebPortal::IsReady()) {
        _portalReadySent = true;
        Services::WebPortal::LoadingReady();
    }
}

void GameController::StartUp() {
    BuildAssets();
    _app = std::make_unique<AppController>(_context, _host, _uiHost, MakeHooks(), _sprites, _reskinHooks,
                                           _shadowHooks);
    SetupCameraAndEventSystem();
    BuildCanvas();
    BuildBackdrop();
    _app->BuildScreens(*_root.Get());
    SetupLayout();
    Reskin();
    ShowMenu();
    if (_context.Prefs.GetInt(OnboardedKey, 0) == 0) {
        ShowOnboarding();
    }
    _linkRoom = Platform::LaunchParameters::Get(UI::LobbyScreen::LinkParameter);
}

void GameController::BuildAssets() {
    Platform::TextEngine& text = _context.App.Text();
    _sprites.Font = text.LoadFont("LiberationSans-Regular");
    if (!_sprites.Font) {
        _sprites.Font = text.DefaultFont();
    }
    _sprites.Fill();
}

AppController::Hooks GameController::MakeHooks() {
    AppController::Hooks hooks;
    hooks.Reskin = [this] { Reskin(); };
    hooks.StartGame = [this](bool vsAi, Core::Difficulty diff) { StartGame(vsAi, diff); };
    hooks.ShowLobby = [this] { ShowLobby(); };
    hooks.ShowOnboarding = [this] { ShowOnboarding(); };
    hooks.ShowSettings = [this] { ShowSettings(); };
    hooks.ShowMenu = [this] { ShowMenu(); };
    hooks.OnlineCreate = [this] { OnlineCreate(); };
    hooks.OnlineJoin = [this] { OnlineJoin(); };
    hooks.CloseLobby = [this] { CloseLobby(); };
    hooks.OnlineCancel = [this] { OnlineCancel(); };
    hooks.LeaveMatch = [this] { LeaveMatch(); };
    hooks.OnCell = [this](int r, int c) { OnCell(r, c); };
    hooks.Restart = [this] { Restart(); };
    hooks.FadeIn = [this](Node& go, float seconds) { FadeIn(go, seconds); };
    hooks.OnResize = [this] { OnResize(); };
    return hooks;
}

void GameController::SetupCameraAndEventSystem() {
    // The application is the camera: it clears every frame to this colour. Its event
    // system exists from the start, so there is no dispatcher to create.
    _context.App.SetClearColor(T().Bg);
    SetupBloom();
}

void GameController::SetupBloom() {
    _bloom = Platform::BloomSettings{};
    _bloom.enabled = true;
    _bloom.threshold = 0.85f;
    _bloom.intensity = 0.6f;
    _bloom.scatter = 0.6f;
}

void GameController::BuildCanvas() {
    // The application's canvas root is already scaled from the 720 x 1280 reference with
    // match 0.5 and hit-tests its graphics; the screens are built straight under it, beside
    // the controller's and the audio manager's nodes, which draw nothing.
    _root = _context.App.Canvas().GetHandle();
}

void GameController::NetPoll() {
    if (_net) {
        _net->Poll();
        WatchLink();
    }
}

Platform::RoutineHandle GameController::StartRoutine(Routine routine) {
    return _host.Start(Guarded(std::move(routine)));
}

// Section: shortcuts.

UI::BoardView* GameController::Bv() const {
    UI::GameScreen* game = Game();
    return game ? game->Board() : nullptr;
}

UI::MenuScreen* GameController::Menu() const {
    return _app ? &_app->Menu() : nullptr;
}

UI::SettingsScreen* GameController::Settings() const {
    return _app ? &_app->Settings() : nullptr;
}

UI::OnboardingScreen* GameController::Onboarding() const {
    return _app ? &_app->Onboarding() : nullptr;
}

UI::GameScreen* GameController::Game() const {
    return _app ? &_app->Game() : nullptr;
}

UI::LobbyScreen* GameController::Lobby() const {
    return _app ? &_app->Lobby() : nullptr;
}

UI::GameFx* GameController::Fx() const {
    return _app ? &_app->GameFx() : nullptr;
}

Services::ThemeService* GameController::ThemeSvc() const {
    return _app ? &_app->Theme() : nullptr;
}

Services::Theme GameController::T() const {
    Services::ThemeService* theme = ThemeSvc();
    return theme ? theme->Current() : Services::Themes::All().front();
}

Node* GameController::MenuPanel() const {
    UI::MenuScreen* menu = Menu();
    return menu ? menu->PanelObject() : nullptr;
}

Node* GameController::SettingsPanel() const {
    UI::SettingsScreen* settings = Settings();
    return settings ? settings->PanelObject() : nullptr;
}

Node* GameController::GamePanel() const {
    UI::GameScreen* game = Game();
    return game ? game->PanelObject() : nullptr;
}

Node* GameController::TopBar() const {
    UI::GameScreen* game = Game();
    return game ? game->TopBar() : nullptr;
}

Node* GameController::BottomBar() const {
    UI::GameScreen* game = Game();
    return game ? game->BottomBar() : nullptr;
}

Node* GameController::ResultPanel() const {
    UI::GameScreen* game = Game();
    return game ? game->ResultPanel() : nullptr;
}

Node* GameController::ChoicePanel() const {
    UI::GameScreen* game = Game();
    return game ? game->ChoicePanel() : nullptr;
}

void GameController::SetActive(Node* node, bool active) {
    if (node) {
        node->SetActive(active);
    }
}

// Section: helpers.

std::string GameController::AxisName(Core::Axis a) {
    switch (a) {
    case Core::Axis::Horizontal:
        return "горизонталь";
    case Core::Axis::DiagMain:
        return "гл. диагональ";
    case Core::Axis::Vertical:
        return "вертикаль";
    default:
        return "поб. диагональ";
    }
}

int GameController::ComboMult(int axes) {
    return axes < 2 ? 1 : 2;
}

std::string GameController::Hex(Platform::Color c) {
    const auto byte = [](float channel) {
        const float scaled = std::round(channel * 255.0f);
        // NaN compares false everywhere and lands on 0.
        return static_cast<unsigned>(scaled >= 255.0f ? 255.0f : (scaled > 0.0f ? scaled : 0.0f));
    };
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

std::string GameController::ScoreLine(const Services::Theme& theme, int scoreX, int scoreO) {
    return "<color=#" + Hex(theme.X) + ">" + std::to_string(scoreX) + "</color> <color=#" + Hex(theme.Mut) +
           ">:</color> <color=#" + Hex(theme.O) + ">" + std::to_string(scoreO) + "</color>";
}

} // namespace Zarvek::Client::App
