// The theme switch: repaints the whole UI in the current theme, hidden screens included.

#include "client/app/GameController.h"
#include "client/ui/GameScreen.h"
#include "client/ui/MenuScreen.h"
#include "client/ui/SettingsScreen.h"
#include "client/ui/Themed.h"

namespace Zarvek::Client::App {

void GameController::Reskin() {
    // The theme is read afresh at each step. Hooks run after the screens' own repaint so a
    // hook made for one control paints over the kit's general repaint of it; shadows last,
    // once every colour is set.
    _context.App.SetClearColor(T().Bg);
    ApplyBackdrop();
    if (_root) {
        UI::Themed::ApplyUnder(*_root.Get(), T());
    }
    if (UI::MenuScreen* menu = Menu()) {
        menu->ApplyTheme();
    }
    if (UI::GameScreen* game = Game()) {
        game->ApplyTheme();
    }
    _reskinHooks->RunAll();
    _shadowHooks->RunAll();
    if (UI::SettingsScreen* settings = Settings()) {
        settings->ApplyTheme();
    }
    if (_state) {
        RefreshBoard();
    }
    UpdateHud();
}

} // namespace Zarvek::Client::App
