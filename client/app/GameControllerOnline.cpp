// The online match: the lobby, connecting and asking for a room, the server's messages turned
// into lobby texts and screen changes, the server's states shown in place of local play (each
// reported move played through the same choreography as a local one), taps sent as moves with
// the strike the player chose, rematch offers, and the end of an online game when the
// opponent leaves or the line cannot be had back. The server decides every move; this device
// only shows what it is told.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "client/app/GameController.h"
#include "client/services/NetClient.h"
#include "client/services/WebPortal.h"
#include "client/ui/GameScreen.h"
#include "client/ui/LobbyScreen.h"
#include "client/ui/TextCase.h"
#include "core/AxisCapture.h"
#include "core/AxisSelection.h"
#include "core/Board.h"
#include "platform/net/ServerEndpoint.h"
#include "platform/scene/Node.h"

namespace Zarvek::Client::App {

using Core::Player;
using Platform::Node;
using Platform::Routine;
using Services::NetClient;

namespace {

constexpr std::string_view Connecting = "Подключение…";
constexpr std::string_view Unreachable = "Сервер недоступен";
constexpr std::string_view CreatingRoom = "Создаём комнату…";
constexpr std::string_view Joining = "Входим…";
constexpr std::string_view EnterCode = "Введите код";
constexpr std::string_view WaitingForOpponent = "Ждём соперника…";
constexpr std::string_view StartFailed = "Ошибка старта";
constexpr std::string_view OpponentLeft = "Соперник вышел";
constexpr std::string_view OfferedByThem = "Соперник предлагает реванш";
constexpr std::string_view OfferedByMe = "Ждём ответа соперника…";
constexpr std::string_view OpponentAway = "Соперник переподключается…";
constexpr std::string_view Reconnecting = "Переподключение…";
constexpr std::string_view LeaveTitle = "Выйти из игры?";
constexpr std::string_view LeaveText = "Партия закончится, соперник увидит, что вы вышли";

// Shorter codes cannot be a room; they are refused before any connection is made.
constexpr std::size_t MinCodeLength = 3;

Player SideOf(const std::optional<std::string>& side) {
    return side == "O" ? Player::O : Player::X;
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Characters, not bytes: a Cyrillic letter is two bytes of UTF-8 and still one character of
// the code.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char ch : text) {
        if ((static_cast<unsigned char>(ch) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

} // namespace

void GameController::UseServer(std::string url, Platform::TlsTrust trust) {
    _serverUrl = std::move(url);
    _serverTrust = std::move(trust);
}

bool GameController::InOnlineGame() const {
    const Node* panel = GamePanel();
    return _online && panel && panel->IsActiveSelf();
}

void GameController::ShowLobby() {
    SetActive(MenuPanel(), false);
    EnsureNet();
    if (UI::LobbyScreen* lobby = Lobby()) {
        lobby->Show();
    }
}

void GameController::CloseLobby() {
    ++_lobbyAttempt;
    DropConnection();
    if (UI::LobbyScreen* lobby = Lobby()) {
        lobby->Hide();
    }
    _online = false;
    ShowMenu();
}

void GameController::JoinLinkRoom(std::string_view code) {
    ShowLobby();
    if (UI::LobbyScreen* lobby = Lobby()) {
        lobby->SetTypedCode(UI::LobbyScreen::IsCode(code) ? code : std::string_view());
    }
    OnlineJoin();
}

void GameController::OnlineCancel() {
    ++_lobbyAttempt;
    DropConnection();
    ResetLobby();
}

void GameController::DropConnection() {
    if (!_net) {
        return;
    }
    // A server that knows no "leave" ignores it and sees the connection end.
    _net->SendAndClose(NetClient::LeaveText());
    _serverV2 = false;
    _resumeToken.clear();
}

void GameController::ResetLobby() {
    if (UI::LobbyScreen* lobby = Lobby()) {
        lobby->SetCode("");
        lobby->SetStatus("");
        lobby->SetBusy(false);
    }
}

void GameController::LeaveMatch() {
    UI::GameScreen* game = Game();
    const bool running = InOnlineGame() && _state && !_state->IsOver();
    if (!running || !game) {
        ShowMenu();
        return;
    }
    game->ShowConfirm(std::string(LeaveTitle), std::string(LeaveText), [this] { ShowMenu(); });
}

void GameController::OnlineCreate() {
    StartRoutine(CreateRoom());
}

void GameController::OnlineJoin() {
    StartRoutine(JoinRoom());
}

void GameController::EnsureNet() {
    if (_net) {
        return;
    }
    _net = std::make_unique<NetClient>(_serverTrust);
    // The client lives as long as the controller and calls back only from Poll in its frame
    // step, so the subscriptions stay for the whole run.
    (void)_net->OnMessage.Subscribe([this](const std::string& json) { HandleNet(json); });
    (void)_net->OnClosed.Subscribe([this](const std::string&) { OnNetClosed(); });
}

void GameController::SetLobbyStatus(std::string_view text, UI::LobbyScreen::StatusKind kind) {
    if (UI::LobbyScreen* lobby = Lobby()) {
        lobby->SetStatus(std::string(text), kind);
    }
}

Routine GameController::CreateRoom() {
    EnsureNet();
    UI::LobbyScreen* lobby = Lobby();
    if (lobby) {
        if (lobby->IsBusy()) {
            co_return;
        }
        lobby->SetBusy(true);
        lobby->SetCode("");
    }
    const std::uint64_t attempt = ++_lobbyAttempt;
    SetLobbyStatus(Connecting);
    const bool open = co_await _net->Connect(_serverUrl);
    if (attempt != _lobbyAttempt) {
        co_return;
    }
    if (!open) {
        ResetLobby();
        SetLobbyError(Unreachable);
        co_return;
    }
    OnConnected();
    const std::uint64_t seen = _netEvents;
    co_await _net->SendCreate();
    if (attempt == _lobbyAttempt) {
        SetSentStatus(CreatingRoom, seen);
    }
}

Routine GameController::JoinRoom() {
    EnsureNet();
    UI::LobbyScreen* lobby = Lobby();
    if (lobby && lobby->IsBusy()) {
        co_return;
    }
    const std::string code = UI::TextCase::Upper(Trimmed(lobby ? lobby->Code() : std::string()));
    if (CharacterCount(code) < MinCodeLength) {
        SetLobbyError(EnterCode);
        co_return;
    }
    if (lobby) {
        lobby->SetBusy(true);
        // Whatever room this device had open goes with its connection.
        lobby->SetCode("");
    }
    const std::uint64_t attempt = ++_lobbyAttempt;
    SetLobbyStatus(Connecting);
    const bool open = co_await _net->Connect(_serverUrl);
    if (attempt != _lobbyAttempt) {
        co_return;
    }
    if (!open) {
        ResetLobby();
        SetLobbyError(Unreachable);
        co_return;
    }
    OnConnected();
    const std::uint64_t seen = _netEvents;
    co_await _net->SendJoin(code);
    if (attempt == _lobbyAttempt) {
        SetSentStatus(Joining, seen);
    }
}

void GameController::SetSentStatus(std::string_view text, std::uint64_t seen) {
    // The routine resumes a frame after its send completes, and the server's answer is often
    // polled in that same frame: a "Ждём соперника…" or the server's error must not be hidden
    // under the older "message sent" text.
    if (_netEvents == seen) {
        SetLobbyStatus(text);
    }
}

void GameController::HandleNet(const std::string& json) {
    ++_netEvents;
    _heartbeat.Heard(_context.App.Clock().UnscaledTime());
    if (_moveShowing) {
        _netBacklog.emplace_back(json);
        return;
    }
    Dispatch(json);
}

void GameController::OnNetClosed() {
    ++_netEvents;
    if (_moveShowing) {
        _netBacklog.emplace_back(std::nullopt);
        return;
    }
    LinkLost();
}

void GameController::DrainNetBacklog() {
    while (!_moveShowing && !_netBacklog.empty()) {
        std::optional<std::string> next = std::move(_netBacklog.front());
        _netBacklog.pop_front();
        if (next) {
            Dispatch(*next);
        } else {
            LinkLost();
        }
    }
}

void GameController::Dispatch(const std::string& json) {
    const std::optional<NetClient::Msg> msg = NetClient::Msg::Read(json);
    if (!msg || !msg->t) {
        return;
    }
    const std::string& type = *msg->t;
    if (type == "created") {
        const auto created = NetClient::Created::Read(json);
        _onlineSide = Player::X;
        if (UI::LobbyScreen* lobby = Lobby()) {
            lobby->SetCode(created && created->code ? *created->code : "");
        }
        SetLobbyStatus(WaitingForOpponent);
    } else if (type == "start") {
        const auto start = NetClient::Start::Read(json);
        _onlineSide = start ? SideOf(start->you) : Player::X;
        if (start && start->token) {
            _resumeToken = *start->token;
        }
        StartOnlineGame(start ? start->state : std::nullopt);
    } else if (type == "hello") {
        const auto hello = NetClient::Hello::Read(json);
        _serverV2 = hello && hello->v >= NetClient::ProtocolVersion;
    } else if (type == "err") {
        const auto err = NetClient::Err::Read(json);
        if (_reconnecting) {
            // The seat could not be had back (the token expired or was refused).
            _resumeOutcome = ResumeOutcome::Refused;
            return;
        }
        if (UI::LobbyScreen* lobby = Lobby(); lobby && lobby->IsVisible()) {
            // A refused join or create frees the lobby for another try, and a waiting room
            // the server closed takes its code with it.
            ResetLobby();
        }
        SetLobbyError(err && err->m ? *err->m : "");
    } else if (type == "resumed") {
        OnResumed(json);
    } else {
        DispatchGame(type, json);
    }
}

void GameController::DispatchGame(const std::string& type, const std::string& json) {
    if (type == "state") {
        const auto state = NetClient::StateMsg::Read(json);
        ApplyOnlineState(state ? state->state : std::nullopt, state ? &*state : nullptr);
    } else if (type == "left") {
        _opponentAway = false;
        _offer = Offer::None;
        if (InOnlineGame()) {
            if (_state && _state->IsOver()) {
                EndAfterResult(std::string(OpponentLeft));
            } else {
                ShowOnlineEnd(std::string(OpponentLeft));
            }
        } else {
            // The room went with the opponent.
            ResetLobby();
            SetLobbyError(OpponentLeft);
        }
    } else if (type == "offer") {
        const auto offer = NetClient::Offer::Read(json);
        _offer = offer && offer->by == "them" ? Offer::Theirs : Offer::Mine;
        RefreshOnlineNote();
    } else if (type == "offer_end") {
        _offer = Offer::None;
        RefreshOnlineNote();
    } else if (type == "away") {
        _opponentAway = true;
        RefreshOnlineNote();
    } else if (type == "back") {
        _opponentAway = false;
        RefreshOnlineNote();
    }
}

void GameController::StartOnlineGame(const std::optional<NetClient::NetState>& s) {
    if (!s || !s->board) {
        SetLobbyError(StartFailed);
        return;
    }
    _bot.reset();
    _online = true;
    _onlineEnded = false;
    _vsAi = false;
    _busy = false;
    _choosing = false;
    _scored = false;
    _offer = Offer::None;
    _opponentAway = false;

    if (UI::LobbyScreen* lobby = Lobby()) {
        lobby->Hide();
    }
    SetActive(MenuPanel(), false);
    SetActive(SettingsPanel(), false);
    SetActive(GamePanel(), true);
    ResetMatchPanels();
    if (UI::GameScreen* game = Game()) {
        game->SetOnlineSide(_onlineSide);
        game->HideConfirm();
    }
    RefreshOnlineNote();
    ApplyOnlineState(s);
    if (Node* panel = GamePanel()) {
        FadeIn(*panel, PanelFade);
    }
    Services::WebPortal::GameplayStart();
}

void GameController::ApplyOnlineState(const std::optional<NetClient::NetState>& s,
                                      const NetClient::StateMsg* report) {
    if (!s || !_online || !s->board) {
        return;
    }
    const bool hadState = _state.has_value();
    const bool wasOver = hadState && _state->IsOver();
    // The reader only lets through full boards of valid cell codes; should one slip by all
    // the same, the state is dropped like any other unusable message.
    try {
        _state.emplace(Core::GameState::FromSnapshot(*s->board, SideOf(s->cur), s->sx, s->so));
    } catch (const std::exception&) {
        return;
    }
    // A choice made on the state that was just replaced no longer applies.
    CancelChoice();
    RefreshBoard();
    UpdateHud();
    if (report && report->last && hadState) {
        std::vector<ShownStrike> strikes;
        for (const NetClient::Strike& strike : report->caps) {
            ShownStrike shown;
            for (const auto& cell : strike.cells) {
                shown.cells.emplace_back(cell[0], cell[1]);
            }
            shown.points = strike.pts;
            strikes.push_back(std::move(shown));
        }
        const Core::Pos at(report->last->r, report->last->c);
        // Started last: its first step runs at once and holds every later message back.
        StartRoutine(OnlineMoveShow(at, SideOf(report->last->p), std::move(strikes), report->combo));
        return;
    }
    // A state that only repeats the end (after a resume) does not show the card again.
    if (s->over && !wasOver) {
        ShowResult();
    }
}

Routine GameController::OnlineMoveShow(Core::Pos at, Player mover, std::vector<ShownStrike> strikes,
                                       bool combo) {
    _moveShowing = true;
    _busy = true;
    try {
        co_await MoveEffects(at, mover, std::move(strikes), combo);
    } catch (...) {
        // The state is on the board already; a failed effect must not hold the match up.
    }
    _busy = false;
    _moveShowing = false;
    if (_state && _state->IsOver()) {
        ShowResult();
    }
    DrainNetBacklog();
}

void GameController::ShowOnlineEnd(const std::string& title) {
    _online = false;
    _onlineEnded = true;
    _reconnecting = false;
    if (_net) {
        _net->Close();
    }
    CancelChoice();
    if (UI::GameScreen* game = Game()) {
        game->HideConfirm();
        game->SetOnlineNote("");
        game->ShowResultView(title, "", std::nullopt);
    }
    if (Node* panel = ResultPanel()) {
        FadeIn(*panel, ResultFade);
    }
}

void GameController::EndAfterResult(const std::string& note) {
    _online = false;
    _onlineEnded = true;
    _reconnecting = false;
    if (_net) {
        _net->Close();
    }
    if (UI::GameScreen* game = Game()) {
        game->SetOnlineNote(note);
    }
}

void GameController::RefreshOnlineNote() {
    UI::GameScreen* game = Game();
    if (!game) {
        return;
    }
    std::string_view note;
    if (_reconnecting) {
        note = Reconnecting;
    } else if (_opponentAway) {
        note = OpponentAway;
    } else if (_offer == Offer::Theirs) {
        note = OfferedByThem;
    } else if (_offer == Offer::Mine) {
        note = OfferedByMe;
    }
    game->SetOnlineNote(std::string(note));
}

void GameController::OnlineTap(int r, int c) {
    if (!_state || _state->IsOver() || _busy || _choosing || _reconnecting) {
        return;
    }
    if (_state->Current() != _onlineSide) {
        return;
    }
    const Core::Pos at(r, c);
    if (!Core::Board::InBounds(at) || !_state->Board().IsEmpty(at)) {
        return;
    }
    const Core::AxisCaptureList caps = _state->Preview(at);
    bool needsChoice = false;
    for (const Core::AxisCapture& cap : caps) {
        needsChoice = needsChoice || cap.NeedsChoice();
    }
    // Only a server that answered hello applies a choice; an older one strikes the best way
    // whatever is sent, so its players are not asked.
    if (!needsChoice || !_serverV2) {
        SendOnlineMove(at, Core::AxisSelection{}, caps);
        return;
    }
    _pendingCaps = caps;
    _pendingAt = at;
    _pendingSel = Core::AxisSelection{};
    _choiceQueue.clear();
    for (const Core::AxisCapture& cap : caps) {
        if (cap.NeedsChoice()) {
            _choiceQueue.push_back(cap);
        }
    }
    _choosing = true;
    ResolveNextChoice();
}

void GameController::SendOnlineMove(Core::Pos at, const Core::AxisSelection& selection,
                                    const Core::AxisCaptureList& caps) {
    std::vector<NetClient::Choice> sel;
    for (const Core::AxisCapture& cap : caps) {
        const Core::CaptureResolution* picked = selection.Find(cap.Axis());
        if (!picked || picked->Crossed().empty()) {
            continue;
        }
        const Core::Pos from = picked->Crossed().front();
        const Core::Pos to = picked->Crossed().back();
        sel.push_back({static_cast<std::int32_t>(cap.Axis()), from.R, from.C, to.R, to.C});
    }
    if (_net) {
        (void)_net->SendMove(at.R, at.C, sel);
    }
}

void GameController::CancelChoice() {
    if (!_choosing) {
        return;
    }
    _choosing = false;
    _choiceQueue.clear();
    SetActive(ChoicePanel(), false);
    SetActive(TopBar(), true);
    SetActive(BottomBar(), true);
}

} // namespace Zarvek::Client::App
