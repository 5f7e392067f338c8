// The online link: the hello that tells a newer server what this client understands, the
// heartbeat that notices a connection gone silent, and getting a dropped connection back
// with the seat's resume token, backing off between tries, before the server gives the seat
// up. With a server that never answered hello none of this runs: a dropped line ends the
// game as it always did.

#include <string>
#include <string_view>

#include "client/app/GameController.h"
#include "client/services/NetClient.h"
#include "client/services/ReconnectBackoff.h"
#include "client/ui/GameScreen.h"
#include "client/ui/LobbyScreen.h"
#include "platform/time/Wait.h"

namespace Zarvek::Client::App {

using Core::Player;
using Platform::Routine;
using Services::NetClient;
using Services::ReconnectBackoff;

namespace {

constexpr std::string_view LineLost = "Соединение потеряно";
constexpr std::string_view LineBroken = "Соединение разорвано";
// How long one try waits for the server's answer to its resume before it counts as failed.
constexpr double ResumeAnswerWait = 10.0;

Player SideOf(const std::optional<std::string>& side) {
    return side == "O" ? Player::O : Player::X;
}

} // namespace

void GameController::OnConnected() {
    _serverV2 = false;
    _heartbeat.Start(_context.App.Clock().UnscaledTime());
    (void)_net->SendHello();
}

void GameController::WatchLink() {
    if (!_net || !_serverV2 || !_net->Connected()) {
        return;
    }
    const double now = _context.App.Clock().UnscaledTime();
    if (_heartbeat.IsSilent(now)) {
        // The socket still looks open, but nothing has come back for a long time: it is
        // dropped like one the network closed.
        _net->Close();
        OnNetClosed();
        return;
    }
    if (_heartbeat.PingDue(now)) {
        (void)_net->SendPing();
    }
}

bool GameController::CanResume() const {
    return _serverV2 && !_resumeToken.empty();
}

void GameController::LinkLost() {
    if (_reconnecting) {
        _resumeOutcome = ResumeOutcome::Dropped;
        return;
    }
    if (InOnlineGame()) {
        if (CanResume()) {
            _reconnecting = true;
            RefreshOnlineNote();
            StartRoutine(Reconnect());
        } else if (_state && _state->IsOver()) {
            EndAfterResult(std::string(LineLost));
        } else {
            ShowOnlineEnd(std::string(LineLost));
        }
        return;
    }
    const UI::LobbyScreen* lobby = Lobby();
    if (lobby && lobby->IsVisible()) {
        // A room does not outlive its connection: no code may stay on screen.
        ResetLobby();
        SetLobbyError(LineBroken);
    }
}

Routine GameController::Reconnect() {
    const Platform::FrameClock& clock = _context.App.Clock();
    const double dropped = clock.UnscaledTime();
    for (int attempt = 0;; ++attempt) {
        const double wait = ReconnectBackoff::Delay(attempt);
        if (!ReconnectBackoff::WithinGrace(clock.UnscaledTime() - dropped + wait)) {
            break;
        }
        co_await Platform::WaitSeconds(static_cast<float>(wait));
        if (!_reconnecting) {
            co_return;
        }
        _resumeOutcome = ResumeOutcome::Waiting;
        const bool open = co_await _net->Connect(_serverUrl);
        if (!_reconnecting) {
            co_return;
        }
        if (!open) {
            continue;
        }
        OnConnected();
        co_await _net->SendResume(_resumeToken);
        const double asked = clock.UnscaledTime();
        while (_reconnecting && _resumeOutcome == ResumeOutcome::Waiting &&
               clock.UnscaledTime() - asked < ResumeAnswerWait) {
            co_await Platform::NextFrame();
        }
        if (!_reconnecting || _resumeOutcome == ResumeOutcome::Back) {
            co_return;
        }
        if (_resumeOutcome == ResumeOutcome::Refused) {
            break;
        }
        // Dropped again, or no answer: the next try starts on a fresh connection.
        _net->Close();
    }
    _reconnecting = false;
    _resumeToken.clear();
    if (_state && _state->IsOver()) {
        EndAfterResult(std::string(LineLost));
    } else {
        ShowOnlineEnd(std::string(LineLost));
    }
}

void GameController::OnResumed(const std::string& json) {
    const auto resumed = NetClient::Resumed::Read(json);
    if (!_reconnecting || !resumed || !resumed->state || !resumed->state->board) {
        return;
    }
    _reconnecting = false;
    _resumeOutcome = ResumeOutcome::Back;
    _opponentAway = false;
    if (resumed->token) {
        _resumeToken = *resumed->token;
    }
    _onlineSide = SideOf(resumed->you);
    if (UI::GameScreen* game = Game()) {
        game->SetOnlineSide(_onlineSide);
    }
    // What happened meanwhile shows as the state it left; an offer that still stands is
    // sent again right after this.
    _offer = Offer::None;
    RefreshOnlineNote();
    ApplyOnlineState(resumed->state);
}

} // namespace Zarvek::Client::App
