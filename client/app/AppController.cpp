#include "client/app/AppController.h"

#include <string>
#include <utility>

#include "client/services/AudioManager.h"
#include "client/services/CaptureFxService.h"
#include "client/services/SpriteSet.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/ThemeService.h"
#include "client/ui/GameFx.h"
#include "client/ui/GameScreen.h"
#include "client/ui/LobbyScreen.h"
#include "client/ui/MenuScreen.h"
#include "client/ui/OnboardingScreen.h"
#include "client/ui/ScreenPlatform.h"
#include "client/ui/SettingsScreen.h"
#include "client/ui/UiKit.h"
#include "platform/app/Application.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/system/LaunchParameters.h"
#include "platform/system/SystemClipboard.h"

namespace Zarvek::Client::App {

using Services::AudioManager;

AppController::AppController(const AppContext& context, Platform::RoutineHost& host,
                             Platform::RoutineHost& uiHost, Hooks hooks, const Services::SpriteSet& s,
                             std::shared_ptr<UI::HookList> reskinHooks,
                             std::shared_ptr<UI::HookList> shadowHooks)
    : _hooks(std::move(hooks)) {
    EnsureAudio(context);

    _theme = std::make_unique<Services::ThemeService>(context.Prefs);
    _theme->Changed().Subscribe(_hooks.Reskin);

    // Particles run on the UI host: the settings preview plays them while the screen is
    // hidden too, and stopping the match's routines would freeze them in the preview box.
    // On the board they are taken down with the overlay whenever a match is left.
    _fx = std::make_unique<Services::CaptureFxService>(uiHost, s.Disc, s.Ring, context.Random);
    _strike = std::make_unique<Services::StrikeRenderer>(s.Bar, s.Disc, context.Random);
    // Press feedback runs on the UI host: stopping the match must not leave a button shrunk.
    _ui = std::make_unique<UI::UiKit>(
        s, [this] { return Current(); }, reskinHooks, shadowHooks, uiHost);

    const UI::ScreenPlatform platform{context.Prefs, context.App.Text(), context.Random, uiHost};
    // Every getter is evaluated at each use: objects made later (the settings screen's
    // choices, the game effects, the board view) are reached by objects made earlier.
    const auto strikeStyle = [this] { return _settings->Strike(); };

    UI::MenuScreen::Actions menuActions;
    menuActions.StartGame = _hooks.StartGame;
    menuActions.ShowLobby = _hooks.ShowLobby;
    menuActions.ShowOnboarding = _hooks.ShowOnboarding;
    menuActions.ShowSettings = _hooks.ShowSettings;
    _menu = std::make_unique<UI::MenuScreen>(
        *_ui, [this] { return Current(); }, s, reskinHooks, std::move(menuActions), platform);

    UI::SettingsScreen::Actions settingsActions;
    settingsActions.SelectTheme = [this](int index) { _theme->Select(index); };
    settingsActions.ShowMenu = _hooks.ShowMenu;
    _settings = std::make_unique<UI::SettingsScreen>(
        *_ui, uiHost, [this] { return Current(); }, [this] { return _theme->Index(); },
        std::move(settingsActions), *_strike, *_fx, s, reskinHooks, platform);

    UI::OnboardingScreen::Actions onboardingActions;
    onboardingActions.FadeIn = _hooks.FadeIn;
    onboardingActions.Finish = _hooks.ShowMenu;
    _onboarding = std::make_unique<UI::OnboardingScreen>(
        *_ui, [this] { return Current(); }, s, *_strike, strikeStyle, std::move(onboardingActions), platform);

    UI::GameScreen::Actions gameActions;
    gameActions.Cell = _hooks.OnCell;
    gameActions.Resize = _hooks.OnResize;
    gameActions.Restart = _hooks.Restart;
    gameActions.ShowMenu = _hooks.LeaveMatch;
    _game = std::make_unique<UI::GameScreen>(
        *_ui, [this] { return Current(); }, s, *_strike, strikeStyle, [this] { return _gameFx.get(); },
        std::move(gameActions), platform);

    UI::LobbyScreen::Actions lobbyActions;
    lobbyActions.Create = _hooks.OnlineCreate;
    lobbyActions.Join = _hooks.OnlineJoin;
    lobbyActions.Back = _hooks.CloseLobby;
    lobbyActions.Cancel = _hooks.OnlineCancel;
    // Without a window (headless runs) the system refuses the text and nothing is copied. Where
    // the game is reached by links (a page), the room is shared as the link that joins it.
    const auto clipboard = [](const std::string& code) {
        return Platform::SystemClipboard::SetText(
            Platform::LaunchParameters::ShareLink(UI::LobbyScreen::LinkParameter, code).value_or(code));
    };
    _lobby = std::make_unique<UI::LobbyScreen>(
        *_ui, [this] { return Current(); }, s, std::move(lobbyActions), platform, clipboard);

    _gameFx = std::make_unique<UI::GameFx>(
        host, *_ui, [this] { return _game->Board(); }, *_fx, *_strike, [this] { return Current(); },
        strikeStyle, [this] { return _settings->Fx(); }, s.Glow);
}

AppController::~AppController() = default;

void AppController::EnsureAudio(const AppContext& context) {
    if (AudioManager::I()) {
        return;
    }
    // A node of its own beside the controller's; it synthesises the sounds as it is added and
    // starts the music when its volume is up.
    Platform::Application& app = context.App;
    Platform::Node& node = app.Canvas().CreateChild("Audio");
    auto& audio = node.AddComponent<AudioManager>(context.Audio, context.Prefs, app.Clock(),
                                                  AudioManager::InputOf(app.Events()));
    const Platform::Handle<AudioManager> handle(audio);
    app.AddEveryFrame([handle] {
        if (AudioManager* manager = handle.Get()) {
            manager->Update();
        }
    });
    app.OnPausedChanged().Add([handle](bool paused) {
        if (AudioManager* manager = handle.Get()) {
            manager->OnAppPaused(paused);
        }
    });
}

void AppController::BuildScreens(Platform::Node& root) {
    _menu->Build(root);
    _settings->Build(root);
    _game->Build(root);
    _onboarding->Build(root);
    _lobby->Build(root);
}

Services::Theme AppController::Current() const {
    return _theme->Current();
}

} // namespace Zarvek::Client::App
