// The move choreography: what the eye and ear get after a local move has been played, strike
// by strike, and the strike history that lets the lines be drawn again after a re-layout.

#include <string_view>
#include <utility>

#include "client/app/GameController.h"
#include "client/services/AudioManager.h"
#include "client/ui/BoardView.h"
#include "client/ui/GameFx.h"
#include "client/ui/GameScreen.h"
#include "platform/scene/Node.h"
#include "platform/time/Wait.h"

namespace Zarvek::Client::App {

using Core::CaptureResolution;
using Core::Player;
using Core::Pos;
using Platform::Node;
using Platform::Routine;
using Platform::WaitSeconds;

namespace {

constexpr float PlacePunchDur = 0.16f;
constexpr float PlacePunchPeak = 1.2f;
constexpr float StrikeLead = 0.06f;
constexpr float CellPunchDur = 0.12f;
constexpr float CellPunchPeak = 1.18f;
constexpr float ChipPunchDur = 0.24f;
constexpr float ChipPunchPeak = 1.12f;
constexpr float StrikeTail = 0.1f;
constexpr float HandOverPause = 0.12f;
// The rising +N the effects put on a score chip.
constexpr std::string_view ChipDeltaName = "ScoreDelta";

// Every step of the choreography checks what it animates: the board view and the effects
// exist once the screens are built, and an audio manager may be missing altogether.
Services::AudioManager* Audio() {
    return Services::AudioManager::I();
}

} // namespace

Routine GameController::AnimateMove(Pos at, Player mover, std::vector<CaptureResolution> chosen) {
    _busy = true;
    try {
        const bool combo = chosen.size() >= 2;
        co_await MoveEffects(at, mover, Shown(chosen), combo);
    } catch (...) {
        // The move is on the board already; a failed effect must not hold the match up.
    }
    _busy = false;
    if (_state && _state->IsOver()) {
        ShowResult();
    } else if (_vsAi && _state && _state->Current() == _aiSide) {
        StartRoutine(AiTurn());
    }
}

std::vector<GameController::ShownStrike> GameController::Shown(const std::vector<CaptureResolution>& chosen) {
    std::vector<ShownStrike> strikes;
    strikes.reserve(chosen.size());
    for (const CaptureResolution& res : chosen) {
        strikes.push_back({std::vector<Pos>(res.Crossed().begin(), res.Crossed().end()), res.Score()});
    }
    return strikes;
}

Routine GameController::MoveEffects(Pos at, Player mover, std::vector<ShownStrike> strikes, bool combo) {
    if (Services::AudioManager* audio = Audio()) {
        audio->Place();
    }
    const int mult = combo ? 2 : 1;
    int baseSum = 0;
    const Platform::Color moverCol = T().PieceColor(mover);
    if (UI::GameFx* fx = Fx(); fx && Bv()) {
        fx->Punch(Bv()->Mark(at.R, at.C), PlacePunchDur, PlacePunchPeak);
    }

    for (const ShownStrike& strike : strikes) {
        co_await WaitSeconds(StrikeLead);
        const std::vector<Pos>& cells = strike.cells;
        UI::GameFx* fx = Fx();
        Node* line = fx ? fx->DrawStrike(cells, StrikeThickness, &_lines, moverCol) : nullptr;
        _struckLines.push_back({cells, moverCol});
        if (fx) {
            fx->FlashLine(line, moverCol);
            if (_state) {
                fx->PlayCapture(cells, _state->Board());
            }
        }
        if (Services::AudioManager* audio = Audio()) {
            audio->Capture(static_cast<int>(cells.size()));
        }
        UI::BoardView* board = Bv();
        if (fx && board) {
            for (const Pos& cell : cells) {
                fx->Punch(board->Mark(cell.R, cell.C), CellPunchDur, CellPunchPeak);
            }
        }
        baseSum += strike.points;
        Node* chip = Game() ? Game()->ScoreChip(mover) : nullptr;
        if (fx) {
            fx->Punch(chip, ChipPunchDur, ChipPunchPeak);
            if (mult == 1) {
                fx->FloatScore(cells, strike.points);
                fx->FloatChipDelta(chip, strike.points, moverCol);
            }
        }
        co_await WaitSeconds(StrikeTail);
    }

    if (mult > 1) {
        const int total = mult * baseSum;
        if (UI::GameFx* fx = Fx()) {
            fx->FloatCombo(total);
            fx->FloatChipDelta(Game() ? Game()->ScoreChip(mover) : nullptr, total, moverCol);
        }
    }
    co_await WaitSeconds(HandOverPause);
}

void GameController::ClearTransientFx() {
    if (UI::GameFx* fx = Fx()) {
        fx->ClearTransient();
    }
    _lines.clear();
    _struckLines.clear();
    // Stopping the match's routines cuts the chips' effects short: a punch would leave its
    // chip enlarged, and a rising +N would stay on it, frozen, for good.
    if (UI::GameScreen* game = Game()) {
        for (const Player side : {Player::X, Player::O}) {
            if (Node* chip = game->ScoreChip(side)) {
                chip->SetLocalScale(Platform::Vector3::One());
                for (std::size_t i = chip->ChildCount(); i-- > 0;) {
                    if (chip->Child(i).Name() == ChipDeltaName) {
                        chip->Child(i).Destroy();
                    }
                }
            }
        }
    }
}

void GameController::RedrawStrikes() {
    UI::GameFx* fx = Fx();
    if (!fx) {
        return;
    }
    for (const StruckLine& line : _struckLines) {
        fx->DrawStrike(line.cells, StrikeThickness, &_lines, line.color);
    }
}

void GameController::OnResize() {
    // The board's re-layout has already destroyed every node drawn over it.
    _lines.clear();
    if (_state) {
        RefreshBoard();
        RedrawStrikes();
    }
}

} // namespace Zarvek::Client::App
