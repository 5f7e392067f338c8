// Painting the match: the board and the HUD from the game state, and the result card.

#include <optional>
#include <string>

#include "client/app/GameController.h"
#include "client/services/AudioManager.h"
#include "client/services/WebPortal.h"
#include "client/ui/BoardView.h"
#include "client/ui/GameScreen.h"
#include "platform/scene/Node.h"

namespace Zarvek::Client::App {

using Core::Player;

void GameController::RefreshBoard() {
    UI::BoardView* board = Bv();
    if (board && _state) {
        board->RenderState(*_state);
    }
}

// Does nothing until both the screens and a match exist; Reskin relies on this, calling it at
// start-up before any match.
void GameController::UpdateHud() {
    UI::GameScreen* game = Game();
    if (game && _state) {
        game->UpdateHud(&*_state, _vsAi, _aiSide);
    }
}

void GameController::ShowResult() {
    if (!_state) {
        return;
    }
    // Repeated calls count a win once: RecordWin sets _scored, which stays set until a new match
    // clears it. A draw adds nothing.
    RecordWin();
    const std::optional<Player> winner = _state->Winner();
    std::string title;
    // The draw is tested first, so the last branch is left with a win for O.
    if (_state->IsDraw()) {
        title = "Ничья";
    } else if (winner == Player::X) {
        title = "Победили крестики!";
    } else {
        title = "Победили нолики!";
    }
    const std::string score = ScoreLine(T(), _state->ScoreOf(Player::X), _state->ScoreOf(Player::O));
    if (UI::GameScreen* game = Game()) {
        game->ShowResultView(title, score, winner);
    }
    if (Platform::Node* panel = ResultPanel()) {
        FadeIn(*panel, ResultFade);
    }
    // The fanfare plays on a draw too.
    if (Services::AudioManager* audio = Services::AudioManager::I()) {
        audio->Win();
    }
    if (UI::BoardView* board = Bv()) {
        // Running on the match's host lets ShowMenu and a local Restart cut the shake short
        // through StopAll, along with the card's fade.
        board->Shake(&_host, ResultShakeAmp, ResultShakeDur);
    }
    Services::WebPortal::GameplayStop();
}

} // namespace Zarvek::Client::App
