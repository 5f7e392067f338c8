#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "client/services/SpriteSet.h"
#include "client/services/StrikeStyle.h"
#include "client/services/Theme.h"
#include "client/ui/ChoiceOverlay.h"
#include "client/ui/ConfirmOverlay.h"
#include "client/ui/ScreenPlatform.h"
#include "client/ui/ThemeGetter.h"
#include "core/Board.h"
#include "core/CaptureResolution.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "platform/base/Color.h"
#include "platform/scene/Handle.h"

namespace Zarvek::Core {
class GameState;
}

namespace Zarvek::Platform {
class HorizontalLayoutGroup;
class Image;
class Label;
class Node;
class Outline;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {
class StrikeRenderer;
}

namespace Zarvek::Client::UI {

class BoardView;
class GameFx;
class UiKit;

// The screen a match is played on. Around the board view it shows the head-up display: a
// score chip per side, the turn pill naming the side to move, restart and menu buttons,
// and at the end a result card over a dark veil; it also owns the choice overlay and
// forwards to it. Portrait puts bars above and below the board; landscape puts the chips
// and pill in a left column and the buttons in a right one, each on a translucent rail.
// It holds no game state: the match controller pushes state in through UpdateHud,
// ShowResultView and ShowChoice, and into the board through its RenderState. In an online
// game it also names the player's side under the pill, reads the pill as the player's or the
// opponent's turn, shows one line of news about the match (on the HUD and on the result card)
// and asks before the player leaves.
//
// Sections: building, the head-up display, the result card, layout and theme.
class GameScreen {
public:
    using StrikeStyleGetter = std::function<Services::StrikeStyle()>;
    using GameFxGetter = std::function<GameFx*()>;

    // The callbacks the application binds.
    struct Actions {
        // A board cell was tapped (handed to the board view).
        std::function<void(int row, int column)> Cell;
        // The panel changed size and the board has been laid out again.
        std::function<void()> Resize;
        // "Заново" or "Ещё раз".
        std::function<void()> Restart;
        // Either "Меню".
        std::function<void()> ShowMenu;
    };

    // Width of each landscape column, and the board's landscape side reserve.
    static constexpr float LandscapeHudCol = 290.0f;
    // Portrait room the bars keep free above and below the board.
    static constexpr float PortraitTopReserve = 288.0f;
    static constexpr float PortraitBottomReserve = 165.0f;
    // The result veil, the same in every theme.
    static constexpr Platform::Color ResultVeil{0.0f, 0.0f, 0.0f, 0.74f};

    // Keeps the set's Round, Glow, Disc and pieces. The kit, the renderer, the set's
    // sprites and the platform services (whose host runs press feedback and the board's
    // shake, and whose random source jitters it) must outlive the screen. Builds nothing.
    GameScreen(UiKit& ui, ThemeGetter theme, const Services::SpriteSet& s,
               const Services::StrikeRenderer& strike, StrikeStyleGetter strikeStyle, GameFxGetter gameFx,
               Actions act, const ScreenPlatform& platform);
    ~GameScreen();
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // Builds "Game" under root (the canvas, which also sizes the board) and returns it.
    Platform::Node& Build(Platform::Node& root);

    Platform::Node* PanelObject() const { return _panel.Get(); }
    Platform::Node* TopBar() const { return _topBar.Get(); }
    Platform::Node* BottomBar() const { return _bottomBar.Get(); }
    Platform::Node* ResultPanel() const { return _resultPanel.Get(); }
    Platform::Node* ChoicePanel() const;
    Platform::Node* ConfirmPanel() const { return _confirm ? _confirm->Panel() : nullptr; }
    // Null before Build.
    BoardView* Board() const { return _bv.get(); }
    // X's chip for X, O's chip otherwise; the move choreography punches it and floats
    // score deltas from it.
    Platform::Node* ScoreChip(Core::Player p) const;

    // Scores, the turn pill and the mover's highlighted chip; nothing without a state.
    void UpdateHud(const Core::GameState* state, bool vsAi, Core::Player aiSide);
    // Hides the bars and shows the card with the title, the score line (colour tags
    // allowed) and, for a win, the winner's piece. The caller fades the panel in.
    void ShowResultView(const std::string& title, const std::string& score,
                        std::optional<Core::Player> winner);
    // The side this device plays online, or none in a local match.
    void SetOnlineSide(std::optional<Core::Player> side);
    // One line of news about the online match ("" hides it): under the board during play,
    // above the buttons on the result card.
    void SetOnlineNote(const std::string& note);
    // Asks before leaving; onGo runs when the player confirms.
    void ShowConfirm(const std::string& title, const std::string& text, std::function<void()> onGo);
    void HideConfirm();
    void ShowChoice(const std::string& prompt, const Core::Board& board, Core::Pos pendingAt,
                    Core::Player mover, std::span<const Core::CaptureResolution> options, int mult,
                    ChoiceOverlay::PickFn onPick);

    // Lays the screen out for the orientation and the panel's current size; run again on
    // every size change.
    void ApplyLayout(bool landscape);
    void ApplyTheme();
    // Whether a landscape canvas of this size puts both bars in one column left of the
    // board: in near-square windows two columns would leave the board small between them.
    static bool OneColumn(Platform::Vector2 canvas);

private:
    // One side's score chip and the parts of it the HUD repaints.
    struct Chip {
        Platform::Handle<Platform::Node> node;
        Platform::Handle<Platform::Image> fill;
        Platform::Handle<Platform::Image> icon;
        Platform::Handle<Platform::Label> name;
        Platform::Handle<Platform::Label> score;
        Platform::Handle<Platform::Outline> active;
    };

    Services::Theme T() const { return _theme(); }

    // Section: building.
    void BuildTopBar(Platform::Node& panel);
    Chip BuildChip(Platform::Node& parent, Core::Player side);
    void BuildResult(Platform::Node& panel);
    void BuildBottomBar(Platform::Node& panel);
    // The translucent backing of a landscape column: first child of `parent`, out of its
    // layout, inactive until the landscape layout shows it.
    Platform::Node& MakeSideRail(Platform::Node& parent, float height);

    // Section: the head-up display.
    void PaintChip(const Chip& chip, Core::Player side, bool toMove);
    void PlaceOnlineParts(bool landscape);
    Services::SpriteSet::SpritePtr PieceSprite(Core::Player side) const;

    UiKit& _ui;
    ThemeGetter _theme;
    Services::SpriteSet::SpritePtr _round;
    Services::SpriteSet::SpritePtr _glow;
    Services::SpriteSet::SpritePtr _disc;
    Services::SpriteSet::PieceMap _xS;
    Services::SpriteSet::PieceMap _oS;
    const Services::StrikeRenderer& _strike;
    StrikeStyleGetter _strikeStyle;
    GameFxGetter _gameFx;
    Actions _act;
    ScreenPlatform _platform;

    Platform::Handle<Platform::Node> _panel;
    Platform::Handle<Platform::Node> _topBar;
    Platform::Handle<Platform::Node> _bottomBar;
    Platform::Handle<Platform::Node> _resultPanel;
    Platform::Handle<Platform::Node> _turnPill;
    Platform::Handle<Platform::Image> _turnPillImg;
    Platform::Handle<Platform::Node> _restartBtn;
    Platform::Handle<Platform::Node> _menuBtn;
    Platform::Handle<Platform::HorizontalLayoutGroup> _bottomHlg;
    Chip _chipX;
    Chip _chipO;
    Platform::Handle<Platform::Image> _turnDot;
    Platform::Handle<Platform::Label> _turnLabel;
    Platform::Handle<Platform::Node> _resultCard;
    Platform::Handle<Platform::Image> _resultCardImg;
    Platform::Handle<Platform::Image> _resultGlyph;
    Platform::Handle<Platform::Label> _resultTitle;
    Platform::Handle<Platform::Label> _resultScore;
    Platform::Handle<Platform::Node> _leftRail;
    Platform::Handle<Platform::Node> _rightRail;
    std::unique_ptr<BoardView> _bv;
    std::unique_ptr<ChoiceOverlay> _choice;
    std::unique_ptr<ConfirmOverlay> _confirm;
    Platform::Handle<Platform::Label> _youAre;
    Platform::Handle<Platform::Label> _note;
    Platform::Handle<Platform::Label> _resultNote;
    std::optional<Core::Player> _onlineSide;
    bool _landscape = false;
};

} // namespace Zarvek::Client::UI
