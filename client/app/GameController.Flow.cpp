// The local match flow: starting and restarting matches, taps on cells, the queue of axes on
// which the mover chooses what to strike, committing a move, the bot's turn and the win
// tally. While an online game runs, taps and restarts go to the online steps instead.

#include <climits>
#include <utility>

#include "client/app/GameController.h"
#include "client/services/NetClient.h"
#include "client/services/WebPortal.h"
#include "client/ui/GameScreen.h"
#include "core/Board.h"
#include "core/BotMove.h"
#include "core/HeuristicBot.h"
#include "platform/scene/Node.h"
#include "platform/store/PreferenceStore.h"
#include "platform/time/Wait.h"

namespace Zarvek::Client::App {

using Core::AxisCapture;
using Core::CaptureResolution;
using Core::Player;
using Core::Pos;
using Platform::Node;
using Platform::Routine;

namespace {

// The resolution struck on each captured axis: the selection's entry where it has one,
// otherwise the axis's best, in the preview's axis order.
std::vector<CaptureResolution> ChosenResolutions(const Core::AxisCaptureList& caps,
                                                 const Core::AxisSelection* selection) {
    std::vector<CaptureResolution> chosen;
    chosen.reserve(caps.Count());
    for (const AxisCapture& cap : caps) {
        const CaptureResolution* picked = selection ? selection->Find(cap.Axis()) : nullptr;
        chosen.push_back(picked ? *picked : cap.Best());
    }
    return chosen;
}

} // namespace

void GameController::StartGame(bool vsAi, Core::Difficulty diff) {
    // Reached from the menu, whose showing already stopped every routine, cleared the
    // guards and left online mode.
    _vsAi = vsAi;
    _bot = vsAi ? std::make_unique<Core::HeuristicBot>(diff) : nullptr;
    _state.emplace(Player::X);
    _busy = false;
    _choosing = false;
    _scored = false;

    SetActive(MenuPanel(), false);
    SetActive(SettingsPanel(), false);
    SetActive(GamePanel(), true);
    ResetMatchPanels();
    if (UI::GameScreen* game = Game()) {
        game->SetOnlineSide(std::nullopt);
        game->SetOnlineNote("");
    }
    RefreshBoard();
    UpdateHud();
    if (Node* panel = GamePanel()) {
        FadeIn(*panel, PanelFade);
    }
    Services::WebPortal::GameplayStart();
}

void GameController::Restart() {
    if (_onlineEnded) {
        // The opponent or the line is gone: another game needs a new room.
        ShowMenu();
        ShowLobby();
        return;
    }
    if (_online) {
        // The new match comes from the server.
        if (_net) {
            (void)_net->SendRematch();
        }
        return;
    }
    if (!_state) {
        ShowMenu();
        return;
    }
    _host.StopAll();
    // Same mode, same bot with its running random sequence, same difficulty.
    _state.emplace(Player::X);
    _busy = false;
    _choosing = false;
    _scored = false;

    ResetMatchPanels();
    RefreshBoard();
    UpdateHud();
    if (Node* panel = GamePanel()) {
        FadeIn(*panel, PanelFade);
    }
}

void GameController::ResetMatchPanels() {
    SetActive(ResultPanel(), false);
    ClearTransientFx();
    SetActive(ChoicePanel(), false);
    SetActive(TopBar(), true);
    SetActive(BottomBar(), true);
}

void GameController::OnCell(int r, int c) {
    if (_online) {
        OnlineTap(r, c);
        return;
    }
    if (_busy || _choosing) {
        return;
    }
    if (!_state || _state->IsOver() || (_vsAi && _state->Current() == _aiSide)) {
        return;
    }
    const Pos at(r, c);
    if (!Core::Board::InBounds(at) || !_state->Board().IsEmpty(at)) {
        return;
    }
    const Core::AxisCaptureList caps = _state->Preview(at);
    bool needsChoice = false;
    for (const AxisCapture& cap : caps) {
        needsChoice = needsChoice || cap.NeedsChoice();
    }
    if (!needsChoice) {
        CommitMove(at, nullptr, caps);
        return;
    }
    _pendingCaps = caps;
    _pendingAt = at;
    _pendingSel = Core::AxisSelection{};
    _choiceQueue.clear();
    for (const AxisCapture& cap : caps) {
        if (cap.NeedsChoice()) {
            _choiceQueue.push_back(cap);
        }
    }
    _choosing = true;
    ResolveNextChoice();
}

void GameController::ResolveNextChoice() {
    if (_choiceQueue.empty()) {
        _choosing = false;
        SetActive(ChoicePanel(), false);
        SetActive(TopBar(), true);
        SetActive(BottomBar(), true);
        if (_online) {
            // The server plays the move with the choice; its state will show it.
            SendOnlineMove(_pendingAt, _pendingSel, _pendingCaps);
        } else {
            CommitMove(_pendingAt, &_pendingSel, _pendingCaps);
        }
        return;
    }
    SetActive(TopBar(), false);
    SetActive(BottomBar(), false);
    const AxisCapture axis = _choiceQueue.front();
    // With several axes to choose the prompt names the one shown; the last one needs no name.
    std::string prompt = "Что зачеркнуть?";
    if (_choiceQueue.size() >= 2) {
        prompt += " · " + AxisName(axis.Axis());
    }
    const int mult = ComboMult(static_cast<int>(_pendingCaps.Count()));
    if (UI::GameScreen* game = Game()) {
        const auto options = axis.Options();
        game->ShowChoice(prompt, _state->Board(), _pendingAt, _state->Current(),
                         std::vector<CaptureResolution>(options.begin(), options.end()), mult,
                         [this, axis](int index) {
                             // Copied out first: the next choice replaces the overlay's
                             // callback, this closure included, while PickOption runs.
                             const AxisCapture picked = axis;
                             const auto choices = picked.Options();
                             if (index >= 0 && static_cast<std::size_t>(index) < choices.size()) {
                                 const CaptureResolution option = choices[static_cast<std::size_t>(index)];
                                 PickOption(picked, option);
                             }
                         });
    }
    if (Node* panel = ChoicePanel()) {
        FadeIn(*panel, ChoiceFade);
    }
}

void GameController::PickOption(const AxisCapture& axis, const CaptureResolution& opt) {
    // A plate of a choice that was abandoned (the menu was shown) picks nothing.
    if (!_choosing || _choiceQueue.empty()) {
        return;
    }
    _pendingSel.Set(axis.Axis(), opt);
    _choiceQueue.erase(_choiceQueue.begin());
    ResolveNextChoice();
}

void GameController::CommitMove(Pos at, const Core::AxisSelection* selection,
                                const Core::AxisCaptureList& caps) {
    std::vector<CaptureResolution> chosen = ChosenResolutions(caps, selection);
    const Player mover = _state->Current();
    _state->Play(at, selection ? *selection : Core::AxisSelection{});
    RefreshBoard();
    UpdateHud();
    StartRoutine(AnimateMove(at, mover, std::move(chosen)));
}

Routine GameController::AiTurn() {
    _busy = true;
    UpdateHud();
    co_await Platform::WaitSeconds(BotWait);
    if (!_state || _state->IsOver() || !_bot) {
        _busy = false;
        co_return;
    }
    const Core::BotMove move = _bot->Choose(*_state);
    const Core::AxisSelection noChoices;
    const Core::AxisSelection& choices = move.Choices ? *move.Choices : noChoices;
    std::vector<CaptureResolution> chosen = ChosenResolutions(_state->Preview(move.At), &choices);
    const Player mover = _state->Current();
    _state->Play(move.At, choices);
    RefreshBoard();
    UpdateHud();
    _busy = false;
    co_await AnimateMove(move.At, mover, std::move(chosen));
}

void GameController::RecordWin() {
    if (_scored || !_state || !_state->IsOver() || _state->IsDraw()) {
        return;
    }
    _scored = true;
    const std::string_view key = _state->Winner() == Player::X ? WinsXKey : WinsOKey;
    const int wins = _context.Prefs.GetInt(key, 0);
    // A tally already at the top of the range stays there instead of overflowing.
    _context.Prefs.SetInt(key, wins < INT_MAX ? wins + 1 : wins);
    _context.Prefs.Save();
}

} // namespace Zarvek::Client::App
