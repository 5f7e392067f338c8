// Screen navigation (menu, settings, onboarding), the fade every screen change uses, and the
// orientation switch that lays every screen out again when the display turns.

#include <algorithm>

#include "client/app/GameController.h"
#include "client/services/NetClient.h"
#include "client/services/WebPortal.h"
#include "client/ui/GameScreen.h"
#include "client/ui/LobbyScreen.h"
#include "client/ui/MenuScreen.h"
#include "client/ui/OnboardingScreen.h"
#include "client/ui/RectResizeRelay.h"
#include "client/ui/SettingsScreen.h"
#include "platform/scene/Button.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Node.h"
#include "platform/time/FrameClock.h"
#include "platform/time/Wait.h"

namespace Zarvek::Client::App {

using Platform::GroupFader;
using Platform::Handle;
using Platform::Node;
using Platform::Routine;

void GameController::ShowMenu() {
    if (_online) {
        // The player leaves on purpose and says so, so the server frees the seat at once
        // instead of holding it for a return.
        _online = false;
        DropConnection();
    }
    _reconnecting = false;
    _moveShowing = false;
    _netBacklog.clear();
    _offer = Offer::None;
    _opponentAway = false;
    _onlineEnded = false;
    if (UI::GameScreen* game = Game()) {
        game->HideConfirm();
    }
    // The match's routines (bot turn, choreography, effects, shake, fades); the settings
    // preview runs on the UI host and goes on.
    _host.StopAll();
    _busy = false;
    _choosing = false;
    ClearTransientFx();
    SetActive(ChoicePanel(), false);
    SetActive(TopBar(), true);
    SetActive(BottomBar(), true);
    // The onboarding and the lobby hide themselves before they call back.
    SetActive(SettingsPanel(), false);
    SetActive(MenuPanel(), true);
    SetActive(GamePanel(), false);
    _context.App.Events().ClearSelection();
    RefreshStats();
    if (Node* panel = MenuPanel()) {
        FadeIn(*panel, PanelFade);
    }
    Services::WebPortal::GameplayStop();
}

void GameController::ShowSettings() {
    SetActive(MenuPanel(), false);
    SetActive(GamePanel(), false);
    SetActive(SettingsPanel(), true);
    if (Node* panel = SettingsPanel()) {
        FadeIn(*panel, PanelFade);
    }
}

void GameController::ShowOnboarding() {
    SetActive(MenuPanel(), false);
    SetActive(GamePanel(), false);
    SetActive(SettingsPanel(), false);
    // It brings itself to the front, starts at its first step and fades in through FadeIn.
    if (UI::OnboardingScreen* onboarding = Onboarding()) {
        onboarding->Show();
    }
}

void GameController::FadeIn(Node& go, float dur) {
    GroupFader& fader = CG(go);
    fader.SetAlpha(0.0f);
    StartRoutine(FadeTo(_context.App.Clock(), Handle<GroupFader>(fader), 1.0f, dur));
}

GroupFader& GameController::CG(Node& go) {
    if (GroupFader* fader = go.GetComponent<GroupFader>()) {
        return *fader;
    }
    return go.AddComponent<GroupFader>();
}

Routine GameController::FadeTo(const Platform::FrameClock& clock, Handle<GroupFader> c, float to, float dur) {
    GroupFader* fader = c.Get();
    if (!fader) {
        co_return;
    }
    const float from = fader->Alpha();
    float t = 0.0f;
    while (t < dur && c.Get()) {
        t += clock.DeltaTime();
        c->SetAlpha(from + (to - from) * std::clamp(t / dur, 0.0f, 1.0f));
        co_await Platform::NextFrame();
    }
    if (GroupFader* end = c.Get()) {
        end->SetAlpha(to);
    }
}

void GameController::RefreshStats() {
    if (UI::MenuScreen* menu = Menu()) {
        menu->RefreshStats();
    }
}

void GameController::SetupLayout() {
    // The relay also reports the root's first size, which applies the first layout.
    auto& relay = _root->AddComponent<UI::RectResizeRelay>();
    relay.onChange = [this] { ApplyOrientation(); };
}

void GameController::ApplyOrientation() {
    // A square window counts as landscape.
    const bool landscape = _context.App.WindowWidth() >= _context.App.WindowHeight();
    const bool turned = !_layoutReady || landscape != _landscape;
    _landscape = landscape;
    _layoutReady = true;
    if (turned) {
        ApplyBackdrop();
    }
    // Every size change lays the screens out again, not only a turn: their sizes and scales
    // follow the window's shape, so a window opened square and then widened gets the same
    // layout as one opened wide.
    if (UI::MenuScreen* menu = Menu()) {
        menu->ApplyLayout(landscape);
    }
    if (UI::GameScreen* game = Game()) {
        game->ApplyLayout(landscape);
    }
    if (UI::SettingsScreen* settings = Settings()) {
        settings->ApplyLayout(landscape);
    }
    if (UI::LobbyScreen* lobby = Lobby()) {
        lobby->ApplyLayout(landscape);
    }
    if (UI::OnboardingScreen* onboarding = Onboarding()) {
        onboarding->ApplyLayout(landscape);
    }
}

// Section: keys.

void GameController::OnKeyCommand(Platform::InputEvent::Kind key) {
    if (!_startUpDone) {
        return;
    }
    if (key == Platform::InputEvent::Kind::Back) {
        GoBack();
    } else if (key == Platform::InputEvent::Kind::Submit) {
        PressMainButton();
    }
}

bool GameController::PressButton(Node* root, std::string_view path) {
    if (!root || !root->IsActiveInHierarchy()) {
        return false;
    }
    Node* node = root->Find(path);
    auto* button = node ? node->GetComponent<Platform::Button>() : nullptr;
    return button && button->Press();
}

void GameController::GoBack() {
    // The screen in front decides; the menu has nowhere further back to go.
    UI::OnboardingScreen* onboarding = Onboarding();
    if (onboarding && PressButton(onboarding->PanelObject(), "OBtns/Btn_Пропустить")) {
        return;
    }
    if (PressButton(SettingsPanel(), "Btn_Назад")) {
        return;
    }
    if (UI::LobbyScreen* lobby = Lobby();
        lobby && lobby->PanelObject() && lobby->PanelObject()->IsActiveInHierarchy()) {
        CloseLobby();
        return;
    }
    Node* game = GamePanel();
    if (!game || !game->IsActiveInHierarchy()) {
        return;
    }
    // A question on screen (leave the online game?) is answered "stay" first.
    UI::GameScreen* screen = Game();
    if (Node* confirm = screen ? screen->ConfirmPanel() : nullptr;
        confirm && confirm->IsActiveInHierarchy()) {
        screen->HideConfirm();
        return;
    }
    if (PressButton(ResultPanel(), "Card/Col/RBtns/Btn_Меню") || PressButton(BottomBar(), "Btn_Меню")) {
        return;
    }
    // Choosing what to strike hides the bars: the key leaves as their button would.
    LeaveMatch();
}

void GameController::PressMainButton() {
    UI::OnboardingScreen* onboarding = Onboarding();
    if (onboarding && PressButton(onboarding->PanelObject(), "OBtns/Btn_Далее")) {
        return;
    }
    // On the result card, another round. In the lobby the code field takes its own Enter.
    PressButton(ResultPanel(), "Card/Col/RBtns/Btn_Ещё раз");
}

} // namespace Zarvek::Client::App
