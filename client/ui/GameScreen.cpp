/*
 * Builds the view of a match and keeps it up to date: score chips, turn pill, board, bottom
 * buttons, result card and two question overlays. Build must come first; it makes the parts under
 * one panel and keeps handles to them, and the other calls skip a part that is not there.
 * UpdateHud, SetOnlineSide and ShowResultView then bring state in, while taps go out through the
 * bound actions. ApplyLayout places the same nodes anew for portrait or landscape, and ApplyTheme
 * repaints parts that carry no theme role. Sibling order decides what covers what, so the order of
 * building matters.
 */
#include "client/ui/GameScreen.h"

#include <algorithm>
#include <utility>

#include "client/services/StrikeRenderer.h"
#include "client/ui/BoardView.h"
#include "client/ui/GameFx.h"
#include "client/ui/PieceSprite.h"
#include "client/ui/RectPlacement.h"
#include "client/ui/RectResizeRelay.h"
#include "client/ui/ThemeRole.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "core/GameState.h"
#include "platform/scene/Button.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/LayoutRebuilder.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/scene/VerticalLayoutGroup.h"

namespace Zarvek::Client::UI {

using Core::Player;
using Platform::Alignment;
using Platform::Color;
using Platform::Handle;
using Platform::Node;
using Platform::Vector2;

namespace {

// Leaves 9 on each side of the 256 wide landscape buttons and 12 beside the 250 wide chips.
constexpr float RailWidth = 274.0f;
// Reaches 166 above and below the column's middle. The upper chip ends at 144 and the turn pill at
// -144, which leaves 22 at both ends.
constexpr float LeftRailHeight = 332.0f;
// Reaches 124 each way, 16 past the two landscape buttons, which end at 108 and -108.
constexpr float RightRailHeight = 248.0f;
constexpr float RailAlpha = 0.55f;
constexpr float RailRimAlpha = 0.32f;
constexpr float ChipTint = 0.16f;
constexpr int PortraitTurnSize = 30;
constexpr int LandscapeTurnSize = 26;
// The left rail grows by this in landscape when it also names the player's side.
constexpr float SideLineRoom = 40.0f;
constexpr float ResultCardHeight = 464.0f;
// The result card grows by the note's line and a gap when it shows one.
constexpr float ResultNoteRoom = 48.0f;
// Together with the column's spacing of 12 this makes the 48 of ResultNoteRoom; change the three
// together.
constexpr float ResultNoteHeight = 36.0f;

// The player's side and the online news line, in each orientation.
// In portrait the board may take every unit between the bars, so the side sits in the margin
// above the top bar and the news in the margin below the bottom bar.
constexpr RectPlacement PortraitYouAre =
    RectPlacement::At({0.5f, 1.0f}, {0.5f, 0.0f}, {420.0f, 26.0f}, {0.0f, 8.0f});
// Spans -149 to -179 in the column, just under the turn pill's end at -144. The plain rail stops
// at -166, so it has to grow when this line is shown.
constexpr RectPlacement LandscapeYouAre = RectPlacement::Centred({250.0f, 30.0f}, {0.0f, -164.0f});
constexpr RectPlacement PortraitNote =
    RectPlacement::At({0.5f, 0.0f}, {0.5f, 1.0f}, {640.0f, 22.0f}, {0.0f, -1.0f});
constexpr int PortraitNoteSize = 18;
constexpr int LandscapeNoteSize = 22;
// Its top is at -130, 6 below the right rail's end at -124.
constexpr RectPlacement LandscapeNote = RectPlacement::Centred({260.0f, 60.0f}, {0.0f, -160.0f});
// Where the head-up display's parts stand in one orientation.
struct HudLayout {
    RectPlacement top;
    RectPlacement chipX;
    RectPlacement chipO;
    RectPlacement pill;
    int turnSize;
    RectPlacement bottom;
};

// The bars are placed against the panel and the chips and pill against the top bar's upper edge.
// The chips keep 24 from the left and right sides, with the pill below them in the middle.
constexpr HudLayout Portrait{
    {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 210.0f}, {0.0f, -44.0f}},
    RectPlacement::At({0.0f, 1.0f}, {0.0f, 1.0f}, {280.0f, 96.0f}, {24.0f, 0.0f}),
    RectPlacement::At({1.0f, 1.0f}, {1.0f, 1.0f}, {280.0f, 96.0f}, {-24.0f, 0.0f}),
    RectPlacement::At({0.5f, 1.0f}, {0.5f, 1.0f}, {420.0f, 64.0f}, {0.0f, -152.0f}),
    PortraitTurnSize,
    {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 110.0f}, {0.0f, 24.0f}},
};

// Each bar becomes a column of full height: its anchors run from 0 to 1 vertically and add no
// height. The chips and pill are placed by their distance from the column's middle, so shifting
// the bar moves them all together.
constexpr HudLayout Landscape{
    {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {GameScreen::LandscapeHudCol, 0.0f}, {0.0f, 0.0f}},
    RectPlacement::Centred({250.0f, 96.0f}, {0.0f, 96.0f}),
    RectPlacement::Centred({250.0f, 96.0f}, {0.0f, -16.0f}),
    RectPlacement::Centred({250.0f, 64.0f}, {0.0f, -112.0f}),
    LandscapeTurnSize,
    {{1.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.5f}, {GameScreen::LandscapeHudCol, 0.0f}, {0.0f, 0.0f}},
};

// A near-square landscape window has no room for a column on each side of a board of
// useful size: both bars then stand one above the other in the left column, each still on
// its rail, and the board takes the rest of the width.
// The two rails stand centred one above the other, 16 apart, with room kept for the online
// side line that lengthens the upper rail downwards.
constexpr float OneColumnTopShift = 152.0f;
// The upper rail spans 318 to -14 (152 plus and minus 166) and the lower one -70 to -318. The 56
// between them holds the 40 of SideLineRoom and the gap of 16. Both need 636, which is where
// OneColumnMinHeight gets its 44 of air.
constexpr float OneColumnBottomShift = -194.0f;
// The height the two rails need one above the other, with a little air.
constexpr float OneColumnMinHeight = 680.0f;
// A single column must win the board at least this much to be worth it.
constexpr float OneColumnMinGain = 40.0f;

// The two bottom buttons in the landscape column, where no layout group places them.
constexpr RectPlacement LandscapeRestart = RectPlacement::Centred({256.0f, 100.0f}, {0.0f, 58.0f});
// Mirrors the restart button: one spans 108 to 8 and the other -8 to -108, 16 apart.
constexpr RectPlacement LandscapeMenu = RectPlacement::Centred({256.0f, 100.0f}, {0.0f, -58.0f});

Color SideColor(const Services::Theme& theme, Player side) {
    return side == Player::X ? theme.X : theme.O;
}

// MakeSideRail sets no colours, so a rail needs this once after building and again on each theme
// change.
void PaintRail(Node* rail, const Services::Theme& theme) {
    if (!rail) {
        return;
    }
    if (auto* image = rail->GetComponent<Platform::Image>()) {
        image->SetColor(theme.Surface.WithAlpha(RailAlpha));
    }
    if (auto* rim = rail->GetComponent<Platform::Outline>()) {
        rim->SetEffectColor(theme.Mut.WithAlpha(RailRimAlpha));
    }
}

// Calls the action if the application bound one.
template <class F> auto Forward(const F& action) {
    // Keeps a reference to the member of _act, not a copy, so an action bound after Build is still
    // found. The screen must therefore outlive the buttons that hold this.
    return [&action] {
        if (action) {
            action();
        }
    };
}

} // namespace

GameScreen::GameScreen(UiKit& ui, ThemeGetter theme, const Services::SpriteSet& s,
                       const Services::StrikeRenderer& strike, StrikeStyleGetter strikeStyle,
                       GameFxGetter gameFx, Actions act, const ScreenPlatform& platform)
    : _ui(ui), _theme(std::move(theme)), _round(s.Round), _glow(s.Glow), _disc(s.Disc), _xS(s.X), _oS(s.O),
      _strike(strike), _strikeStyle(std::move(strikeStyle)), _gameFx(std::move(gameFx)), _act(std::move(act)),
      _platform(platform) {}

// Defaulted here, where BoardView is a complete type, as std::unique_ptr needs one to delete it.
GameScreen::~GameScreen() = default;

// Null until Build has made the overlay.
Node* GameScreen::ChoicePanel() const {
    return _choice ? _choice->Panel() : nullptr;
}

Node* GameScreen::ScoreChip(Player p) const {
    return p == Player::X ? _chipX.node.Get() : _chipO.node.Get();
}

// Section: building.

Node& GameScreen::Build(Node& root) {
    const Services::Theme theme = T();
    auto& bg = _ui.Panel("Game", root, theme.Bg);
    Themed::Tag(bg, ThemeRole::Scrim);
    Node& panel = bg.GetNode();
    UiKit::Stretch(panel, 0.0f, 0.0f, 0.0f, 0.0f);
    _panel = panel;
    // The board follows every size change of the screen.
    panel.AddComponent<RectResizeRelay>().onChange = [this] {
        // The relay is set up before the board exists, so a size change during Build may find no
        // board.
        if (_bv) {
            _bv->Layout();
        }
    };

    BuildTopBar(panel);

    _bv = std::make_unique<BoardView>(
        root, _theme, _round, _glow, _xS, _oS,
        [this](int row, int column) {
            if (_act.Cell) {
                _act.Cell(row, column);
            }
        },
        _platform.Host, _platform.Random);
    _bv->Build(panel);
    // Whatever re-laid the board out (a resize, a turn of the screen, a new reserve), the
    // controller draws back what the layout wiped off it.
    _bv->SetOnRelaid([this] {
        if (_act.Resize) {
            _act.Resize();
        }
    });
    _bv->SetLandscapeReserve(LandscapeHudCol);
    _bv->SetReserves(PortraitTopReserve, PortraitBottomReserve);

    // The veils come after the board and so lie over it. The bottom bar is built later than the
    // result veil, which is why ShowResultView moves that panel to the end.
    BuildResult(panel);

    _choice = std::make_unique<ChoiceOverlay>(_ui, _theme, _strike, _strikeStyle, _gameFx, _xS, _oS,
                                              _platform.Host);
    _choice->Build(panel);

    BuildBottomBar(panel);

    // Built last, so it starts above every other part of the panel.
    _confirm = std::make_unique<ConfirmOverlay>(_ui, _theme);
    _confirm->Build(panel, "Выйти", "Остаться");

    // Both rails exist only now, as the right one is made with the bottom bar.
    PaintRail(_leftRail.Get(), theme);
    PaintRail(_rightRail.Get(), theme);
    return panel;
}

void GameScreen::BuildTopBar(Node& panel) {
    const Services::Theme theme = T();
    Node& top = _ui.NewRect("Top", panel);
    // A starting place only; ApplyLayout overwrites it, and the pill's below, from the HudLayout
    // tables.
    RectPlacement{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 210.0f}, {0.0f, -24.0f}}.ApplyTo(top);
    _topBar = top;
    _leftRail = MakeSideRail(top, LeftRailHeight);

    _chipX = BuildChip(top, Player::X);
    _chipO = BuildChip(top, Player::O);

    Node& pill = _ui.NewRect("TurnPill", top);
    RectPlacement::At({0.5f, 1.0f}, {0.5f, 1.0f}, {420.0f, 64.0f}, {0.0f, -132.0f}).ApplyTo(pill);
    auto& pillImage = pill.AddComponent<Platform::Image>();
    pillImage.SetColor(theme.Surface2);
    _ui.Rounded(pillImage, true);
    _turnPill = pill;
    _turnPillImg = pillImage;

    Node& row = _ui.NewRect("TurnRow", pill);
    UiKit::Stretch(row, 0.0f, 0.0f, 0.0f, 0.0f);
    // Centres the dot and the text as one group, so the pair stays in the middle of the pill
    // however long the text is.
    auto& group = row.AddComponent<Platform::HorizontalLayoutGroup>();
    group.SetSpacing(12.0f);
    group.SetChildAlignment(Alignment::MiddleCenter);
    group.SetChildControlWidth(true);
    group.SetChildControlHeight(true);
    _turnDot = _ui.AddIcon(row, _disc, theme.X, 28.0f);
    auto& turn =
        _ui.Label("Turn", row, "", PortraitTurnSize, theme.Ink, Alignment::MiddleLeft, FontStyle::Bold);
    Themed::Tag(turn, ThemeRole::Ink);
    _turnLabel = turn;

    auto& you = _ui.Label("YouAre", top, "", 22, theme.Mut, Alignment::MiddleCenter, FontStyle::Normal);
    PortraitYouAre.ApplyTo(you.GetNode());
    Themed::Tag(you, ThemeRole::Mut);
    // Stays hidden until SetOnlineSide names a side.
    you.GetNode().SetActive(false);
    _youAre = you;
}

GameScreen::Chip GameScreen::BuildChip(Node& parent, Player side) {
    const Services::Theme theme = T();
    const bool isX = side == Player::X;
    const Color color = SideColor(theme, side);
    Chip chip;

    Node& node = _ui.NewRect(isX ? "ChipX" : "ChipO", parent);
    (isX ? Portrait.chipX : Portrait.chipO).ApplyTo(node);
    // The build-time place of the chips is the portrait one.
    auto& fill = node.AddComponent<Platform::Image>();
    fill.SetColor(theme.Surface2);
    _ui.Rounded(fill, true);
    chip.node = node;
    chip.fill = fill;

    auto& icon = _ui.AddIcon(node, PieceSprite(side), color, 56.0f);
    Node& iconNode = icon.GetNode();
    iconNode.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    iconNode.SetPivot({0.0f, 0.5f});
    iconNode.SetAnchoredPosition({22.0f, 0.0f});
    chip.icon = icon;

    auto& name = _ui.Label("Name", node, isX ? "Крестики" : "Нолики", 22, color, Alignment::MiddleLeft,
                           FontStyle::Bold);
    // Clears the icon: its inset of 22 and width of 56 end at 78, which leaves 4 before the text.
    UiKit::Stretch(name.GetNode(), 82.0f, 0.0f, 16.0f, 0.0f);
    chip.name = name;

    // GameFx::FloatChipDelta looks this label up by the name "Score" and measures its digits, so
    // keep the name.
    auto& score = _ui.Label("Score", node, "0", 48, theme.Ink, Alignment::MiddleRight, FontStyle::Bold);
    // The right inset of 18 must match GameFx::ChipScoreInset, or the floating number will stand
    // at the wrong distance from the digits.
    UiKit::Stretch(score.GetNode(), 82.0f, 0.0f, 18.0f, 0.0f);
    Themed::Tag(score, ThemeRole::Ink);
    chip.score = score;

    auto& active = node.AddComponent<Platform::Outline>();
    active.SetEffectDistance({2.5f, -2.5f});
    // PaintChip switches the outline on for the side to move.
    active.SetEnabled(false);
    chip.active = active;
    return chip;
}

void GameScreen::BuildResult(Node& panel) {
    const Services::Theme theme = T();
    // Not themed: the veil is the same black in every theme.
    auto& veil = _ui.Panel("Result", panel, ResultVeil);
    Node& result = veil.GetNode();
    UiKit::Stretch(result, 0.0f, 0.0f, 0.0f, 0.0f);
    _resultPanel = result;

    Node& card = _ui.NewRect("Card", result);
    // The same height as ResultCardHeight, from which SetOnlineNote later sets the card again;
    // keep them equal.
    RectPlacement::Centred({560.0f, 464.0f}).ApplyTo(card);
    auto& cardImage = card.AddComponent<Platform::Image>();
    cardImage.SetColor(theme.Surface);
    _ui.Rounded(cardImage, true);
    _resultCard = card;
    _resultCardImg = cardImage;

    Node& col = _ui.NewRect("Col", card);
    // The insets leave 394 of the card's 464. The glyph, title, score and buttons take 116 + 70 +
    // 84 + 64 and three gaps of 12, 370 in all, so 24 is spare. The note adds 48 to both sums.
    UiKit::Stretch(col, 30.0f, 30.0f, 30.0f, 40.0f);
    auto& group = col.AddComponent<Platform::VerticalLayoutGroup>();
    group.SetSpacing(12.0f);
    group.SetChildAlignment(Alignment::MiddleCenter);
    group.SetChildControlWidth(true);
    group.SetChildControlHeight(true);
    group.SetChildForceExpandWidth(true);
    // Rows keep their fixed heights and the spare room stays around the centred column.
    group.SetChildForceExpandHeight(false);

    Node& glyphNode = _ui.NewRect("RGlyph", col);
    UiKit::AddFixedHeight(glyphNode, 116.0f);
    auto& glyph = glyphNode.AddComponent<Platform::Image>();
    glyph.SetPreserveAspect(true);
    glyph.SetRaycastTarget(false);
    // There is no sprite yet; ShowResultView enables the image once it has a winner's piece to
    // show.
    glyph.SetEnabled(false);
    _resultGlyph = glyph;

    auto& title = _ui.Label("RTitle", col, "", 40, theme.Accent, Alignment::MiddleCenter, FontStyle::Bold);
    UiKit::AddFixedHeight(title.GetNode(), 70.0f);
    Themed::Tag(title, ThemeRole::Accent);
    _resultTitle = title;

    auto& score = _ui.Label("RScore", col, "", 66, theme.Ink, Alignment::MiddleCenter, FontStyle::Bold);
    UiKit::AddFixedHeight(score.GetNode(), 84.0f);
    // The caller colours each side's points with colour tags.
    score.SetRichText(true);
    Themed::Tag(score, ThemeRole::Ink);
    _resultScore = score;

    auto& note = _ui.Label("RNote", col, "", 26, theme.Mut, Alignment::MiddleCenter, FontStyle::Normal);
    UiKit::AddFixedHeight(note.GetNode(), ResultNoteHeight);
    Themed::Tag(note, ThemeRole::Mut);
    note.GetNode().SetActive(false);
    _resultNote = note;

    Node& buttons = _ui.NewRect("RBtns", col);
    // This also has to add the LayoutElement that is dereferenced below, so it must come first.
    UiKit::AddFixedHeight(buttons, 64.0f);
    // The row's force-expanded buttons would make it flexible and swallow the room the glyph
    // leaves on a draw or a departure; the buttons keep their 64 and the card's column centres.
    buttons.GetComponent<Platform::LayoutElement>()->SetFlexibleHeight(0.0f);
    auto& row = buttons.AddComponent<Platform::HorizontalLayoutGroup>();
    row.SetSpacing(24.0f);
    row.SetChildControlWidth(true);
    row.SetChildControlHeight(true);
    row.SetChildForceExpandWidth(true);
    row.SetChildForceExpandHeight(true);
    _ui.TextButton("Ещё раз", buttons, Forward(_act.Restart), true, false);
    _ui.TextButton("Меню", buttons, Forward(_act.ShowMenu), false, false);

    // Hidden only after its parts are built; ShowResultView switches it on.
    result.SetActive(false);
}

void GameScreen::BuildBottomBar(Node& panel) {
    Node& bottom = _ui.NewRect("Bottom", panel);
    Portrait.bottom.ApplyTo(bottom);
    auto& row = bottom.AddComponent<Platform::HorizontalLayoutGroup>();
    row.SetSpacing(20.0f);
    row.SetPadding({30.0f, 30.0f, 12.0f, 12.0f});
    row.SetChildControlWidth(true);
    row.SetChildControlHeight(true);
    row.SetChildForceExpandWidth(true);
    row.SetChildForceExpandHeight(true);
    _bottomBar = bottom;
    // Kept so that ApplyLayout can switch the group off in landscape, where the buttons are placed
    // by hand.
    _bottomHlg = row;

    _rightRail = MakeSideRail(bottom, RightRailHeight);
    _restartBtn = _ui.TextButton("Заново", bottom, Forward(_act.Restart), false, false).GetNode();
    _menuBtn = _ui.TextButton("Меню", bottom, Forward(_act.ShowMenu), false, false).GetNode();

    const Services::Theme theme = T();
    auto& note =
        _ui.Label("OnlineNote", bottom, "", 22, theme.Accent, Alignment::MiddleCenter, FontStyle::Bold);
    // Without this the row would treat the note as a third button and squeeze the other two.
    note.GetNode().AddComponent<Platform::LayoutElement>().SetIgnoreLayout(true);
    PortraitNote.ApplyTo(note.GetNode());
    Themed::Tag(note, ThemeRole::Accent);
    note.GetNode().SetActive(false);
    _note = note;
}

Node& GameScreen::MakeSideRail(Node& parent, float height) {
    Node& rail = _ui.NewRect("ColRail", parent);
    // Puts the rail behind its siblings, so the chips or buttons are drawn over it.
    rail.SetAsFirstSibling();
    RectPlacement::Centred({RailWidth, height}).ApplyTo(rail);
    // The bottom bar has a layout group, which would otherwise give the rail a button's place and
    // size.
    rail.AddComponent<Platform::LayoutElement>().SetIgnoreLayout(true);
    auto& image = rail.AddComponent<Platform::Image>();
    _ui.Rounded(image, false);
    image.SetRaycastTarget(false);
    rail.AddComponent<Platform::Outline>().SetEffectDistance({1.5f, -1.5f});
    rail.SetActive(false);
    return rail;
}

// Section: the head-up display.

Services::SpriteSet::SpritePtr GameScreen::PieceSprite(Player side) const {
    // The picture depends on the theme's style as well as the side, so a theme change needs new
    // sprites and not just new colours.
    return PieceSprite::Of(side == Player::X ? _xS : _oS, T().Style);
}

// The side to move gets its colour mixed into the fill at 16 percent and an outline in the full
// colour; the other side gets the plain surface and no outline.
void GameScreen::PaintChip(const Chip& chip, Player side, bool toMove) {
    const Services::Theme theme = T();
    const Color color = SideColor(theme, side);
    if (auto* fill = chip.fill.Get()) {
        fill->SetColor(toMove ? Color::LerpUnclamped(theme.Surface2, color, ChipTint) : theme.Surface2);
    }
    if (auto* active = chip.active.Get()) {
        active->SetEffectColor(color);
        active->SetEnabled(toMove);
    }
}

void GameScreen::UpdateHud(const Core::GameState* state, bool vsAi, Player aiSide) {
    if (!state) {
        // Without a state the display keeps what it last showed.
        return;
    }
    if (auto* score = _chipX.score.Get()) {
        score->SetText(std::to_string(state->ScoreOf(Player::X)));
    }
    if (auto* score = _chipO.score.Get()) {
        score->SetText(std::to_string(state->ScoreOf(Player::O)));
    }
    Node* pill = _turnPill.Get();
    // The scores above are written first, so the final points still appear when the game is over.
    if (state->IsOver()) {
        // The chips keep their last fill; only the highlight goes.
        if (pill) {
            pill->SetActive(false);
        }
        for (const Chip* chip : {&_chipX, &_chipO}) {
            if (auto* active = chip->active.Get()) {
                active->SetEnabled(false);
            }
        }
        return;
    }
    const Services::Theme theme = T();
    const Player mover = state->Current();
    // Undoes the hiding done at the end of the previous game.
    if (pill) {
        pill->SetActive(true);
    }
    if (auto* dot = _turnDot.Get()) {
        dot->SetColor(theme.PieceColor(mover));
    }
    if (auto* turn = _turnLabel.Get()) {
        const bool botThinking = vsAi && mover == aiSide;
        // An online side takes precedence over vsAi: the text then speaks of the player and the
        // opponent, and the bot's wording is not used.
        if (_onlineSide) {
            turn->SetText(mover == *_onlineSide ? "Ваш ход" : "Ход соперника");
        } else {
            turn->SetText(botThinking ? "ИИ думает…"
                                      : std::string("Ход: ") + (mover == Player::X ? "Крестики" : "Нолики"));
        }
    }
    PaintChip(_chipX, Player::X, mover == Player::X);
    PaintChip(_chipO, Player::O, mover == Player::O);
}

void GameScreen::SetOnlineSide(std::optional<Player> side) {
    _onlineSide = side;
    if (auto* you = _youAre.Get()) {
        you->SetText(side ? (*side == Player::X ? "Вы — крестики" : "Вы — нолики") : "");
        you->GetNode().SetActive(side.has_value());
    }
    // The left rail's length depends on whether a side is set, so it is placed again for the
    // current orientation.
    PlaceOnlineParts(_landscape);
}

// Writes the same text under the board and on the result card, so it can be read whether or not
// the card covers the screen. An empty text hides both.
void GameScreen::SetOnlineNote(const std::string& text) {
    if (auto* note = _note.Get()) {
        note->SetText(text);
        note->GetNode().SetActive(!text.empty());
    }
    if (auto* note = _resultNote.Get()) {
        note->SetText(text);
        note->GetNode().SetActive(!text.empty());
    }
    if (Node* card = _resultCard.Get()) {
        // Set from the base height each time and never added up, so repeated calls are harmless:
        // 464 without a note, 512 with one.
        const float height = ResultCardHeight + (text.empty() ? 0.0f : ResultNoteRoom);
        card->SetSizeDelta({card->SizeDelta().x, height});
    }
}

void GameScreen::ShowConfirm(const std::string& title, const std::string& text, std::function<void()> onGo) {
    if (_confirm) {
        _confirm->Show(title, text, std::move(onGo));
    }
}

void GameScreen::HideConfirm() {
    if (_confirm) {
        _confirm->Hide();
    }
}

// Runs after a turn of the screen and after a change of side, since both affect these places.
void GameScreen::PlaceOnlineParts(bool landscape) {
    if (auto* you = _youAre.Get()) {
        (landscape ? LandscapeYouAre : PortraitYouAre).ApplyTo(you->GetNode());
    }
    if (auto* note = _note.Get()) {
        (landscape ? LandscapeNote : PortraitNote).ApplyTo(note->GetNode());
        note->SetFontSize(static_cast<float>(landscape ? LandscapeNoteSize : PortraitNoteSize));
        // Two lines fit the landscape column where one would run past it.
        note->SetWrap(landscape);
    }
    if (Node* rail = _leftRail.Get()) {
        // With the side line the rail is 372 high and moves down by 20, so its top stays at 186 -
        // 20 = 166, where the plain rail of 332 has it.
        const float height = LeftRailHeight + (landscape && _onlineSide ? SideLineRoom : 0.0f);
        // Grown downwards only, so the rail still starts above the first chip.
        RectPlacement::Centred({RailWidth, height}, {0.0f, -(height - LeftRailHeight) / 2.0f}).ApplyTo(*rail);
    }
}

void GameScreen::ShowChoice(const std::string& prompt, const Core::Board& board, Core::Pos pendingAt,
                            Player mover, std::span<const Core::CaptureResolution> options, int mult,
                            ChoiceOverlay::PickFn onPick) {
    // Before Build there is no overlay, and onPick is then dropped without being called.
    if (_choice) {
        _choice->Show(prompt, board, pendingAt, mover, options, mult, std::move(onPick));
    }
}

// Section: the result card.

void GameScreen::ShowResultView(const std::string& title, const std::string& score,
                                std::optional<Player> winner) {
    if (Node* top = _topBar.Get()) {
        top->SetActive(false);
    }
    if (auto* label = _resultTitle.Get()) {
        label->SetText(title);
    }
    if (auto* label = _resultScore.Get()) {
        label->SetText(score);
    }
    Platform::Image* glyph = _resultGlyph.Get();
    if (glyph) {
        // On a draw the node itself goes inactive, so the column closes the gap; disabling only
        // the image would leave 116 of empty room.
        glyph->GetNode().SetActive(winner.has_value());
        glyph->SetEnabled(winner.has_value());
        if (winner) {
            glyph->SetSprite(PieceSprite(*winner));
            glyph->SetColor(T().PieceColor(*winner));
        }
    }
    if (Node* bottom = _bottomBar.Get()) {
        bottom->SetActive(false);
    }
    if (Node* result = _resultPanel.Get()) {
        // Brought to the front because the confirm overlay and the bottom bar were built after it.
        result->SetAsLastSibling();
        result->SetActive(true);
    }
    // The effects are optional: without them the card is already complete and simply appears
    // without its punch.
    GameFx* fx = _gameFx ? _gameFx() : nullptr;
    if (!fx) {
        return;
    }
    // The glyph sits inside the card, so for a winner the two scales multiply while both punches
    // run.
    fx->Punch(_resultCard.Get(), 0.35f, 1.12f);
    if (winner && glyph) {
        fx->Punch(&glyph->GetNode(), 0.5f, 1.25f);
    }
}

// Section: layout and theme.

void GameScreen::ApplyLayout(bool landscape) {
    if (!_panel.Get()) {
        return;
    }
    // Remembered for SetOnlineSide, which may be called between two layouts.
    _landscape = landscape;
    const bool oneColumn = landscape && OneColumn(_panel->Size());
    if (_bv) {
        // With both bars in the left column, the right side needs only the small pad and the board
        // gains the rest.
        _bv->SetLandscapeSides(LandscapeHudCol, oneColumn ? BoardView::SidePad : LandscapeHudCol);
        _bv->SetLandscape(landscape);
    }
    if (_choice) {
        _choice->ApplyLayout(landscape);
    }
    const HudLayout& layout = landscape ? Landscape : Portrait;
    // Copies, because the single column changes them and the tables are constant.
    RectPlacement top = layout.top;
    RectPlacement bottom = layout.bottom;
    // The bottom bar takes the top bar's anchors and width, which brings it to the left column;
    // the two vertical shifts then set one above the other.
    if (oneColumn) {
        top.position.y = OneColumnTopShift;
        bottom = top;
        bottom.position.y = OneColumnBottomShift;
    }
    const std::pair<Node*, const RectPlacement*> placed[] = {
        {_topBar.Get(), &top},
        {_chipX.node.Get(), &layout.chipX},
        {_chipO.node.Get(), &layout.chipO},
        {_turnPill.Get(), &layout.pill},
        {_bottomBar.Get(), &bottom},
    };
    for (const auto& [node, spec] : placed) {
        if (node) {
            spec->ApplyTo(*node);
        }
    }
    if (auto* turn = _turnLabel.Get()) {
        turn->SetFontSize(static_cast<float>(layout.turnSize));
    }
    // The rails back the landscape columns; the portrait bars go without them.
    for (Node* rail : {_leftRail.Get(), _rightRail.Get()}) {
        if (rail) {
            rail->SetActive(landscape);
        }
    }
    auto* row = _bottomHlg.Get();
    if (row) {
        // Must be off before the buttons are placed below, or the group would move them back into
        // a row.
        row->SetEnabled(!landscape);
    }
    if (landscape) {
        if (Node* restart = _restartBtn.Get()) {
            LandscapeRestart.ApplyTo(*restart);
        }
        if (Node* menu = _menuBtn.Get()) {
            LandscapeMenu.ApplyTo(*menu);
        }
    } else if (Node* bottom = _bottomBar.Get()) {
        // The group has just been switched on again and the buttons still have their landscape
        // places, so the row is laid out now and not at some later pass.
        Platform::LayoutRebuilder::RebuildLayoutImmediate(*bottom);
    }
    PlaceOnlineParts(landscape);
}

bool GameScreen::OneColumn(Vector2 canvas) {
    // The board is square, so its side is the smaller of the free width and this free height.
    const float freeHeight = canvas.y - 2.0f * BoardView::LandscapeTopBottom;
    const float twoColumns = std::min(canvas.x - 2.0f * LandscapeHudCol - BoardView::FrameMargin, freeHeight);
    const float oneColumn =
        std::min(canvas.x - LandscapeHudCol - BoardView::SidePad - BoardView::FrameMargin, freeHeight);
    // Where the height limits the board both ways, the two sides are equal, the gain is 0 and two
    // columns stay. One column wins only when the width is the tighter limit and the rails also
    // fit in the height.
    return canvas.y >= OneColumnMinHeight && oneColumn >= twoColumns + OneColumnMinGain;
}

// Labels tagged with a theme role are not painted here. The chip fills and the turn dot get their
// colours in UpdateHud, as those depend on whose turn it is.
void GameScreen::ApplyTheme() {
    const Services::Theme theme = T();
    for (const auto& [chip, side] : {std::pair{&_chipX, Player::X}, std::pair{&_chipO, Player::O}}) {
        if (auto* icon = chip->icon.Get()) {
            // The sprite is set along with the colour because the theme's style also chooses the
            // shape.
            icon->SetSprite(PieceSprite(side));
            icon->SetColor(SideColor(theme, side));
        }
        if (auto* name = chip->name.Get()) {
            name->SetColor(SideColor(theme, side));
        }
    }
    if (auto* pill = _turnPillImg.Get()) {
        pill->SetColor(theme.Surface2);
    }
    if (auto* card = _resultCardImg.Get()) {
        card->SetColor(theme.Surface);
    }
    PaintRail(_leftRail.Get(), theme);
    PaintRail(_rightRail.Get(), theme);
    if (_confirm) {
        _confirm->ApplyTheme();
    }
    if (_bv) {
        _bv->ApplyTheme();
    }
}

} // namespace Zarvek::Client::UI
