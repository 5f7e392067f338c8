#pragma once

#include <functional>
#include <memory>

#include "client/app/AppContext.h"
#include "client/services/Theme.h"
#include "client/ui/HookList.h"
#include "core/Difficulty.h"

namespace Zarvek::Platform {
class Node;
class RoutineHost;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {
class AudioManager;
class CaptureFxService;
class StrikeRenderer;
class ThemeService;
struct SpriteSet;
} // namespace Zarvek::Client::Services

namespace Zarvek::Client::UI {
class GameFx;
class GameScreen;
class LobbyScreen;
class MenuScreen;
class OnboardingScreen;
class SettingsScreen;
class UiKit;
} // namespace Zarvek::Client::UI

namespace Zarvek::Client::App {

// The services and screens of the game, created once by the game controller on its first
// frame and kept for the whole run: the theme service, the UI kit, the capture particles,
// the strike renderer, the five screens and the game effects (and the audio manager, when
// none exists yet). It wires the screens to the controller: each screen's callbacks are
// bound to the controller's Hooks, and every screen and service gets getter functions for
// the current theme, strike style, capture effect, game effects and board view, evaluated
// at every use, instead of values that could go stale. It builds no UI until BuildScreens.
class AppController {
public:
    // The controller's steps that the screens call back into.
    struct Hooks {
        std::function<void()> Reskin;
        std::function<void(bool vsAi, Core::Difficulty diff)> StartGame;
        std::function<void()> ShowLobby;
        std::function<void()> ShowOnboarding;
        std::function<void()> ShowSettings;
        std::function<void()> ShowMenu;
        std::function<void()> OnlineCreate;
        std::function<void()> OnlineJoin;
        std::function<void()> CloseLobby;
        std::function<void()> OnlineCancel;
        // Either "Меню" of the game screen: an online game that still runs asks first.
        std::function<void()> LeaveMatch;
        std::function<void(int r, int c)> OnCell;
        std::function<void()> Restart;
        std::function<void(Platform::Node& go, float seconds)> FadeIn;
        std::function<void()> OnResize;
    };

    // `host` runs the match's routines (effects, fades) and is stopped as a whole when a
    // match is left; `uiHost` runs what must outlive that (press feedback, the settings
    // screen's preview loop, the capture particles). Both, the context, the sprite set and the hook lists
    // must outlive this object.
    AppController(const AppContext& context, Platform::RoutineHost& host, Platform::RoutineHost& uiHost,
                  Hooks hooks, const Services::SpriteSet& s, std::shared_ptr<UI::HookList> reskinHooks,
                  std::shared_ptr<UI::HookList> shadowHooks);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // Builds the screens under the canvas node, in the order menu, settings, game,
    // onboarding, lobby, so their root nodes are siblings in that order.
    void BuildScreens(Platform::Node& root);

    Services::ThemeService& Theme() const { return *_theme; }
    UI::MenuScreen& Menu() const { return *_menu; }
    UI::SettingsScreen& Settings() const { return *_settings; }
    UI::OnboardingScreen& Onboarding() const { return *_onboarding; }
    UI::GameScreen& Game() const { return *_game; }
    UI::LobbyScreen& Lobby() const { return *_lobby; }
    UI::GameFx& GameFx() const { return *_gameFx; }

private:
    Services::Theme Current() const;
    static void EnsureAudio(const AppContext& context);

    Hooks _hooks;
    std::unique_ptr<Services::ThemeService> _theme;
    std::unique_ptr<Services::CaptureFxService> _fx;
    std::unique_ptr<Services::StrikeRenderer> _strike;
    std::unique_ptr<UI::UiKit> _ui;
    std::unique_ptr<UI::MenuScreen> _menu;
    std::unique_ptr<UI::SettingsScreen> _settings;
    std::unique_ptr<UI::OnboardingScreen> _onboarding;
    std::unique_ptr<UI::GameScreen> _game;
    std::unique_ptr<UI::LobbyScreen> _lobby;
    std::unique_ptr<UI::GameFx> _gameFx;
};

} // namespace Zarvek::Client::App
