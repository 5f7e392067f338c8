#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/AppContext.h"
#include "client/app/AppController.h"
#include "client/services/Heartbeat.h"
#include "client/services/NetClient.h"
#include "client/services/SpriteSet.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/Theme.h"
#include "client/ui/HookList.h"
#include "client/ui/LobbyScreen.h"
#include "core/AxisCapture.h"
#include "core/AxisSelection.h"
#include "core/CaptureResolution.h"
#include "core/Difficulty.h"
#include "core/GameState.h"
#include "core/IBot.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "platform/app/Application.h"
#include "platform/base/Color.h"
#include "platform/base/InputEvent.h"
#include "platform/gfx/Sprite.h"
#include "platform/gl/BloomSettings.h"
#include "platform/net/ServerEndpoint.h"
#include "platform/net/TlsTrust.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"
#include "platform/time/RoutineHandle.h"
#include "platform/time/RoutineHost.h"

namespace Zarvek::Platform {
class GroupFader;
class Image;
class Node;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {
class ThemeService;
} // namespace Zarvek::Client::Services

namespace Zarvek::Client::UI {
class BoardView;
class GameFx;
class GameScreen;
class MenuScreen;
class OnboardingScreen;
class SettingsScreen;
} // namespace Zarvek::Client::UI

namespace Zarvek::Client::App {

// The one long-lived object of the game, a component on the node "GameController" that
// Bootstrap creates. On its first frame it paints the shared sprites, creates the
// AppController with the services and screens, sets up the clear colour, bloom and the UI
// canvas, builds the backdrop and every screen and shows the menu (or the onboarding on the
// very first run). Afterwards it is the match controller that turns board taps into moves,
// choices, bot turns and results, plays each move's effects, switches and fades the screens,
// lays them out for the orientation and repaints everything when the theme changes. Screens
// reach it only through the AppController's hooks.
//
// Its timed routines run on two hosts: the match host (bot turn, move choreography, fades,
// effects), which leaving a match stops as a whole, and the UI host (press feedback, the
// settings screen's preview loop and the capture particles), which runs for the whole run.
// What a stop leaves behind on screen is taken down by ClearTransientFx.
//
// The type is split over several sources: GameController.cpp (start-up, every frame, the
// observers), .Flow.cpp (the local match flow), GameControllerOnline.cpp (the online match
// against the game server), .Fx.cpp (the move choreography and strike history), .Render.cpp
// (board, HUD, result), .Layout.cpp (navigation, fades, orientation), .Theme.cpp (the theme
// switch) and .Backdrop.cpp.
class GameController : public Platform::Component {
public:
    // One strike drawn in this match: its crossed cells and the colour it was drawn in.
    struct StruckLine {
        std::vector<Core::Pos> cells;
        Platform::Color color;
    };

    static constexpr float PanelFade = 0.16f;
    static constexpr float ChoiceFade = 0.14f;
    static constexpr float ResultFade = 0.2f;
    static constexpr float BotWait = 0.45f;
    static constexpr float StrikeThickness = 14.0f;
    static constexpr float ResultShakeAmp = 16.0f;
    static constexpr float ResultShakeDur = 0.4f;
    static constexpr std::string_view WinsXKey = "zarvek_wins_x";
    static constexpr std::string_view WinsOKey = "zarvek_wins_o";
    static constexpr std::string_view OnboardedKey = "zarvek_onboarded";

    // Added by Bootstrap; the context's services must outlive the node.
    GameController(Platform::Node& node, AppContext context);
    ~GameController() override;
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // The game server's WebSocket endpoint, fixed by the build.
    static std::string OnlineUrl();
    // Points online games at another server and CA instead of the build's (tests run a
    // server of their own on loopback). Takes effect for the next connection; the trust
    // only before the lobby is first shown, when the connection's client is made.
    void UseServer(std::string url, Platform::TlsTrust trust);
    // An invite link's room (the page the game was started from names one): the lobby opens
    // and joins it. A text that is not a whole room code goes nowhere near the field, so the
    // lobby asks for the code as it does for an empty entry. Called once the menu has shown.
    void JoinLinkRoom(std::string_view code);

    // Section: what the host bridge, tests, snapshots and benchmarks read.
    const Platform::BloomSettings& Bloom() const { return _bloom; }
    // Null before the first frame.
    AppController* App() const { return _app.get(); }
    const Core::GameState* State() const { return _state ? &*_state : nullptr; }
    bool IsBusy() const { return _busy; }
    bool IsChoosing() const { return _choosing; }
    bool IsVsAi() const { return _vsAi; }
    bool IsLandscape() const { return _landscape; }
    const std::vector<StruckLine>& StruckLines() const { return _struckLines; }
    // The connection to the game server, once the lobby has been shown; null before.
    Services::NetClient* Net() const { return _net.get(); }
    std::size_t DrawnLineCount() const;

    // Section: helpers with no state, public for their tests.
    // The axis as the choice prompt names it.
    static std::string AxisName(Core::Axis a);
    // The combo multiplier for a move striking `axes` axes.
    static int ComboMult(int axes);
    // RRGGBB of a colour, each channel rounded and clamped to 0..255.
    static std::string Hex(Platform::Color c);
    // The result card's score line in the theme's side colours, as rich text.
    static std::string ScoreLine(const Services::Theme& theme, int scoreX, int scoreO);

private:
    using SpritePtr = std::shared_ptr<const Platform::Sprite>;

    // Section: start-up and every frame (GameController.cpp).
    void EveryFrame();
    void StartUp();
    void BuildAssets();
    AppController::Hooks MakeHooks();
    void SetupCameraAndEventSystem();
    void SetupBloom();
    void BuildCanvas();
    void NetPoll();
    // Starts a routine on the match host; a failure inside it ends that routine only.
    Platform::RoutineHandle StartRoutine(Platform::Routine routine);

    // Section: shortcuts to the screens and services; each may be null.
    UI::BoardView* Bv() const;
    UI::MenuScreen* Menu() const;
    UI::SettingsScreen* Settings() const;
    UI::OnboardingScreen* Onboarding() const;
    UI::GameScreen* Game() const;
    UI::LobbyScreen* Lobby() const;
    UI::GameFx* Fx() const;
    Services::ThemeService* ThemeSvc() const;
    Services::Theme T() const;
    Platform::Node* MenuPanel() const;
    Platform::Node* SettingsPanel() const;
    Platform::Node* GamePanel() const;
    Platform::Node* TopBar() const;
    Platform::Node* BottomBar() const;
    Platform::Node* ResultPanel() const;
    Platform::Node* ChoicePanel() const;
    static void SetActive(Platform::Node* node, bool active);

    // Section: the match (GameController.Flow.cpp).
    void StartGame(bool vsAi, Core::Difficulty diff);
    void Restart();
    void OnCell(int r, int c);
    void CommitMove(Core::Pos at, const Core::AxisSelection* selection, const Core::AxisCaptureList& caps);
    void ResolveNextChoice();
    void PickOption(const Core::AxisCapture& axis, const Core::CaptureResolution& opt);
    Platform::Routine AiTurn();
    void RecordWin();
    // Resets the screen parts a new match starts with: result and choice panels off, bars on.
    void ResetMatchPanels();

    // One strike as the choreography shows it: its crossed cells in line order and its
    // points before a combo doubles them.
    struct ShownStrike {
        std::vector<Core::Pos> cells;
        int points = 0;
    };

    // Section: the online match (GameControllerOnline.cpp).
    void ShowLobby();
    void CloseLobby();
    void OnlineCreate();
    void OnlineJoin();
    // "Отмена" in the lobby: the connection attempt or the open room is given up.
    void OnlineCancel();
    void LeaveMatch();
    void OnlineTap(int r, int c);
    // An online game is running and its screen is up.
    bool InOnlineGame() const;
    void EnsureNet();
    Platform::Routine CreateRoom();
    Platform::Routine JoinRoom();
    // Every message and the closed notification come here; while a move plays out they wait
    // their turn in _netBacklog, in arrival order, and are handled right after it.
    void HandleNet(const std::string& json);
    void OnNetClosed();
    void Dispatch(const std::string& json);
    void DispatchGame(const std::string& type, const std::string& json);
    void DrainNetBacklog();
    void StartOnlineGame(const std::optional<Services::NetClient::NetState>& s);
    // Replaces the state; with the server's report of the move (report.last) it plays the
    // move through the choreography, and the result card (if any) follows it.
    void ApplyOnlineState(const std::optional<Services::NetClient::NetState>& s,
                          const Services::NetClient::StateMsg* report = nullptr);
    Platform::Routine OnlineMoveShow(Core::Pos at, Core::Player mover, std::vector<ShownStrike> strikes,
                                     bool combo);
    void ShowOnlineEnd(const std::string& title);
    // The strike choice of an online move is made: the move goes to the server with it.
    void SendOnlineMove(Core::Pos at, const Core::AxisSelection& selection,
                        const Core::AxisCaptureList& caps);
    // An open choice is abandoned (the state it was made on was replaced).
    void CancelChoice();
    // The line of news under the board and on the card, from the offer and link flags.
    void RefreshOnlineNote();
    // The player leaves the connection on purpose: the server is told where it can be.
    void DropConnection();

    // Section: the link (GameController.OnlineLink.cpp): hello, heartbeat and getting a
    // dropped connection back.
    void OnConnected();
    void WatchLink();
    // The connection ended or went silent.
    void LinkLost();
    bool CanResume() const;
    Platform::Routine Reconnect();
    void OnResumed(const std::string& json);
    void SetLobbyStatus(std::string_view text,
                        UI::LobbyScreen::StatusKind kind = UI::LobbyScreen::StatusKind::Hint);
    void SetLobbyError(std::string_view text) { SetLobbyStatus(text, UI::LobbyScreen::StatusKind::Error); }
    // The lobby back to idle: no code, no status, buttons free.
    void ResetLobby();
    // The result card of a finished online game stays; its note says why it ended.
    void EndAfterResult(const std::string& note);
    // The status after a send, unless a message or the closed notification came meanwhile.
    void SetSentStatus(std::string_view text, std::uint64_t seen);

    // Section: the move choreography (GameController.Fx.cpp).
    // Runs the effects, then hands the match on (result card or the bot's turn), also when
    // an effect failed.
    Platform::Routine AnimateMove(Core::Pos at, Core::Player mover,
                                  std::vector<Core::CaptureResolution> chosen);
    static std::vector<ShownStrike> Shown(const std::vector<Core::CaptureResolution>& chosen);
    // The effects alone; combo doubles the move's points (two or more axes struck).
    Platform::Routine MoveEffects(Core::Pos at, Core::Player mover, std::vector<ShownStrike> strikes,
                                  bool combo);
    void ClearTransientFx();
    void RedrawStrikes();
    void OnResize();

    // Section: board, HUD and result (GameController.Render.cpp).
    void RefreshBoard();
    void UpdateHud();
    void ShowResult();

    // Section: navigation, fades and orientation (GameController.Layout.cpp).
    void ShowMenu();
    void ShowSettings();
    void ShowOnboarding();
    void FadeIn(Platform::Node& go, float dur);
    static Platform::GroupFader& CG(Platform::Node& go);
    static Platform::Routine FadeTo(const Platform::FrameClock& clock,
                                    Platform::Handle<Platform::GroupFader> c, float to, float dur);
    void RefreshStats();
    void SetupLayout();
    void ApplyOrientation();

    // Section: keys (GameController.Layout.cpp). Escape or Back goes back one screen as its
    // back or menu button would; Enter presses the screen's main button.
    void OnKeyCommand(Platform::InputEvent::Kind key);
    void GoBack();
    void PressMainButton();
    // Presses the button at `path` under `root` as a tap would; false when it is missing,
    // hidden or not interactable.
    static bool PressButton(Platform::Node* root, std::string_view path);

    // Section: theme switch (GameController.Theme.cpp).
    void Reskin();

    // Section: backdrop (GameController.Backdrop.cpp).
    void BuildBackdrop();
    SpritePtr LoadBg(const std::string& name) const;
    void ApplyBackdrop();

    // Declared in the order of the game's data model; the platform parts first.
    AppContext _context;
    Platform::RoutineHost _host;
    Platform::RoutineHost _uiHost;
    Platform::Application::StepToken _frameStep = 0;
    Platform::BloomSettings _bloom;
    bool _startUpDone = false;

    Platform::Handle<Platform::Image> _backdrop;
    // Per theme, in table order: [0] the landscape picture, [1] the portrait one.
    std::vector<std::array<SpritePtr, 2>> _bgSprites;
    bool _landscape = false;
    bool _layoutReady = false;
    bool _scored = false;
    Services::SpriteSet _sprites;
    std::unique_ptr<AppController> _app;
    std::optional<Core::GameState> _state;
    bool _vsAi = false;
    std::unique_ptr<Core::IBot> _bot;
    const Core::Player _aiSide = Core::Player::O;
    bool _busy = false;
    bool _choosing = false;
    Platform::Handle<Platform::Node> _root;
    Services::StrikeRenderer::Bag _lines;
    std::vector<StruckLine> _struckLines;
    std::shared_ptr<UI::HookList> _reskinHooks;
    std::shared_ptr<UI::HookList> _shadowHooks;
    Core::Pos _pendingAt;
    Core::AxisCaptureList _pendingCaps;
    Core::AxisSelection _pendingSel;
    std::vector<Core::AxisCapture> _choiceQueue;
    bool _portalReadySent = false;
    // The room of the link the game was started from, until the menu first shows.
    std::optional<std::string> _linkRoom;
    std::unique_ptr<Services::NetClient> _net;
    bool _online = false;
    // An online game ended by a departure or a lost connection: its card's "Ещё раз" goes
    // back to the lobby.
    bool _onlineEnded = false;
    Core::Player _onlineSide = Core::Player::X;
    // Counts the lobby's connection attempts, so a routine that a cancel or a newer attempt
    // overtook leaves the lobby alone when it resumes.
    std::uint64_t _lobbyAttempt = 0;
    // The server answered hello on the current connection: it knows offers, reports, choices,
    // resuming and pings.
    bool _serverV2 = false;
    // The seat's secret for getting it back after a drop; kept in memory only.
    std::string _resumeToken;
    // Messages (and, as nothing, the closed notification) that came while a move played out.
    std::deque<std::optional<std::string>> _netBacklog;
    bool _moveShowing = false;
    // A rematch offer stands: by this player, or by the opponent.
    enum class Offer { None, Mine, Theirs };
    Offer _offer = Offer::None;
    bool _opponentAway = false;
    bool _reconnecting = false;
    // How the current try to resume ended: still waiting, seat back, refused, or the line fell.
    enum class ResumeOutcome { Waiting, Back, Refused, Dropped };
    ResumeOutcome _resumeOutcome = ResumeOutcome::Waiting;
    Services::Heartbeat _heartbeat;
    std::string _serverUrl = OnlineUrl();
    Platform::TlsTrust _serverTrust{std::string(Platform::ServerEndpoint::CaFile)};
    // Messages and closed notifications handled so far.
    std::uint64_t _netEvents = 0;
};

} // namespace Zarvek::Client::App
