/*
 * Lets a player choose between several strikes by filling a full-screen panel with one plate per
 * option. Build makes the hidden tree once; Show stores its arguments in the _last fields, raises
 * the panel and calls RebuildPlates, which ApplyLayout also calls when the orientation changes
 * while the panel is up. RebuildPlates sets the shared plate and tile sizes first, since the plate
 * and score builders read them. A tap hands the plate's index to the stored callback and leaves
 * the panel open, so hiding it is up to the caller. Build has to run before Show, which does
 * nothing without a panel.
 */
#include "client/ui/ChoiceOverlay.h"

#include <algorithm>
#include <cmath>

#include "client/services/AudioManager.h"
#include "client/services/StrikeRenderer.h"
#include "client/ui/GameFx.h"
#include "client/ui/PressScale.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "platform/scene/Button.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/scene/Scene.h"
#include "platform/scene/VerticalLayoutGroup.h"

namespace Zarvek::Client::UI {

using Platform::Alignment;
using Platform::Color;
using Platform::ContentSizeFitter;
using Platform::Image;
using Platform::Node;
using Platform::Vector2;

namespace {

constexpr Vector2 Centre{0.5f, 0.5f};
constexpr int LastIndex = Core::Board::Size - 1;
// A panel that has not been laid out yet is measured as if it were this big.
constexpr float FallbackPanelSide = 1280.0f;
// Portrait plates are this wide; the preview tile never outgrows 0.52 of it.
constexpr float PortraitPlateW = 430.0f;
// Plates narrower than this get the smaller type.
constexpr float CompactPlateW = 330.0f;
// How far in from a plate's left edge its preview stands at most.
constexpr float MaxTileInset = 24.0f;
// The prompt's full size, and the room it keeps from the screen's sides when it shrinks.
constexpr float PromptSize = 40.0f;
constexpr float PromptMargin = 24.0f;

void Centred(Node& node, Vector2 position, Vector2 size) {
    node.SetAnchors(Centre, Centre);
    node.SetPivot(Centre);
    node.SetAnchoredPosition(position);
    node.SetSizeDelta(size);
}

// A full-width strip hanging `y` units below the parent's top edge.
void TopStrip(Node& node, float height, float y) {
    node.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    node.SetPivot({0.5f, 1.0f});
    node.SetSizeDelta({0.0f, height});
    // y points up, so callers pass negative offsets: the prompt at -64 with height 56 ends 120
    // below the edge, and the hint at -122 starts 2 units further down.
    node.SetAnchoredPosition({0.0f, y});
}

// Widens [start, end] one cell at a time, the low side first, until it spans n cells.
void Grow(int& start, int& end, int n) {
    // Needs n no larger than the board, or the loop would never end once both edges are reached;
    // WindowFor caps it. Rows 3..5 grown to 5 become 2..5, then 2..6.
    while (end - start + 1 < n) {
        if (start > 0) {
            --start;
        }
        // The length is tested again because the low side may just have supplied the last cell:
        // 2..5 grown to 5 becomes 1..5 and the end must stay.
        if (end < LastIndex && end - start + 1 < n) {
            ++end;
        }
    }
}

} // namespace

ChoiceOverlay::ChoiceOverlay(UiKit& ui, ThemeGetter theme, const Services::StrikeRenderer& strike,
                             StrikeStyleGetter strikeStyle, GameFxGetter gameFx, PieceMap xS, PieceMap oS,
                             Platform::RoutineHost& pressHost)
    : _ui(ui), _theme(std::move(theme)), _strike(strike), _strikeStyle(std::move(strikeStyle)),
      _gameFx(std::move(gameFx)), _xS(std::move(xS)), _oS(std::move(oS)), _pressHost(pressHost) {}

// Section: building and layout.

void ChoiceOverlay::Build(Node& parent) {
    const Services::Theme theme = T();
    Image& dim = _ui.Panel("Choice", parent, {0.0f, 0.0f, 0.0f, 0.82f});
    Node& panel = dim.GetNode();
    UiKit::Stretch(panel, 0.0f, 0.0f, 0.0f, 0.0f);
    _panel = panel;
    _dim = dim;

    auto& prompt = _ui.Label("Prompt", panel, "Что зачеркнуть?", static_cast<int>(PromptSize), theme.Accent,
                             Alignment::UpperCenter, FontStyle::Bold);
    Themed::Tag(prompt, ThemeRole::Accent);
    TopStrip(prompt.GetNode(), 56.0f, -64.0f);
    _prompt = prompt;

    auto& hint = _ui.Label("Hint", panel, "тапни нужный вариант", 24, theme.Mut, Alignment::UpperCenter,
                           FontStyle::Normal);
    Themed::Tag(hint, ThemeRole::Mut);
    TopStrip(hint.GetNode(), 32.0f, -122.0f);

    _col = _ui.NewRect("Plates", panel);

    // Even if the panel counts as active here, a first Build has no options stored, so
    // RebuildPlates returns at once and only the layout group is set up.
    ApplyLayout(_landscape);
    panel.SetActive(false);
}

// Before Build this only records the orientation, which Build then applies.
void ChoiceOverlay::ApplyLayout(bool landscape) {
    _landscape = landscape;
    Node* plates = _col.Get();
    if (!plates) {
        return;
    }
    // The row and the column are different groups: the old one goes before the new arrives.
    if (auto* group = plates->GetComponent<Platform::LinearLayoutGroup>()) {
        group->Destroy();
    }
    // The fitter is kept across switches, so each branch sets both of its axes; otherwise the fit
    // of the other orientation would remain.
    auto* fitter = plates->GetComponent<ContentSizeFitter>();
    if (!fitter) {
        fitter = &plates->AddComponent<ContentSizeFitter>();
    }
    plates->SetAnchors(Centre, Centre);
    plates->SetPivot(Centre);

    Platform::LinearLayoutGroup* group = nullptr;
    if (landscape) {
        plates->SetSizeDelta({0.0f, 250.0f});
        plates->SetAnchoredPosition({0.0f, -28.0f});
        auto& row = plates->AddComponent<Platform::HorizontalLayoutGroup>();
        row.SetSpacing(24.0f);
        fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
        fitter->SetVerticalFit(ContentSizeFitter::FitMode::Unconstrained);
        row.SetChildForceExpandWidth(false);
        row.SetChildForceExpandHeight(true);
        group = &row;
    } else {
        plates->SetSizeDelta({PortraitPlateW, 0.0f});
        plates->SetAnchoredPosition({0.0f, -52.0f});
        auto& column = plates->AddComponent<Platform::VerticalLayoutGroup>();
        column.SetSpacing(20.0f);
        fitter->SetHorizontalFit(ContentSizeFitter::FitMode::Unconstrained);
        fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        column.SetChildForceExpandWidth(true);
        column.SetChildForceExpandHeight(false);
        group = &column;
    }
    group->SetChildAlignment(Alignment::MiddleCenter);
    group->SetChildControlWidth(true);
    group->SetChildControlHeight(true);

    Node* panel = _panel.Get();
    // A hidden panel can keep its old plates, since Show rebuilds them for the orientation
    // recorded here.
    if (panel && panel->IsActiveSelf()) {
        RebuildPlates();
    }
}

// Shares the panel's length, less a reserve and the gaps, evenly among the plates, then clamps.
// Landscape, 1280 wide, three options: (1280 - 160 - 48) / 3 = 357.3 wide with a tile of 185.8.
// Portrait, 1280 high, five options: (1280 - 210 - 80) / 5 = 198 high with a tile of 154. A count
// below two is sized as one plate, which also avoids dividing by zero.
ChoiceOverlay::PlateSize ChoiceOverlay::PlateSizeFor(bool landscape, int count, Vector2 panelSize) {
    const int gaps = count < 2 ? 0 : count - 1;
    const int slots = count < 2 ? 1 : count;
    const float width = panelSize.x > 1.0f ? panelSize.x : FallbackPanelSide;
    const float height = panelSize.y > 1.0f ? panelSize.y : FallbackPanelSide;
    PlateSize size;
    if (landscape) {
        // The 24 here and the 20 below repeat the spacing ApplyLayout gives the row and the
        // column; change them together or the shares no longer add up.
        size.w = std::clamp((width - 160.0f - 24.0f * static_cast<float>(gaps)) / static_cast<float>(slots),
                            268.0f, 360.0f);
        size.h = 250.0f;
        size.tile = std::min(206.0f, size.w * 0.52f);
    } else {
        size.w = PortraitPlateW;
        size.h = std::clamp((height - 210.0f - 20.0f * static_cast<float>(gaps)) / static_cast<float>(slots),
                            132.0f, 250.0f);
        // The 44 keeps at least 22 units above and below the preview; at the full height of 250
        // the tile is 206, under the width limit of 223.6.
        size.tile = std::min(size.h - 44.0f, PortraitPlateW * 0.52f);
    }
    return size;
}

// Section: showing a choice.

void ChoiceOverlay::Show(const std::string& prompt, const Core::Board& board, Core::Pos pendingAt,
                         Core::Player mover, std::span<const Core::CaptureResolution> options, int mult,
                         PickFn onPick) {
    Node* panel = _panel.Get();
    if (!panel) {
        return;
    }
    const Color bg = T().Bg;
    // Build left the dimming black; here it takes the current theme's background at 58 %
    // brightness, so a new theme shows from the next choice on.
    if (Image* dim = _dim.Get()) {
        dim->SetColor({bg.r * 0.58f, bg.g * 0.58f, bg.b * 0.58f, 0.82f});
    }
    if (auto* label = _prompt.Get()) {
        label->SetText(prompt);
    }
    _lastBoard = board;
    _lastAt = pendingAt;
    _lastMover = mover;
    // Copies: the caller's list may be gone before a rotation rebuilds the plates.
    _lastOpts.assign(options.begin(), options.end());
    _lastPick = std::move(onPick);
    _lastMult = mult;

    // In front of the board and both bars, so nothing else can be tapped meanwhile.
    panel->SetAsLastSibling();
    panel->SetActive(true);
    RebuildPlates();
    if (auto* events = panel->GetScene().Events()) {
        events->ClearSelection();
    }
    // The getter is asked on each Show and may be empty or give null; the plates then appear
    // without the punch.
    if (GameFx* fx = _gameFx ? _gameFx() : nullptr) {
        fx->Punch(_col.Get(), 0.18f, 1.03f);
    }
}

void ChoiceOverlay::RebuildPlates() {
    Node* plates = _col.Get();
    Node* panel = _panel.Get();
    if (_lastOpts.empty() || !plates || !panel) {
        return;
    }
    const PlateSize size = PlateSizeFor(_landscape, static_cast<int>(_lastOpts.size()), panel->Size());
    _plateW = size.w;
    _plateH = size.h;
    _tile = size.tile;

    // A long prompt ("… · горизонталь") on a narrow phone shrinks to the screen's width.
    if (auto* prompt = _prompt.Get()) {
        // FitWidth only shrinks, so the full size is restored first; otherwise a short prompt
        // after a long one would stay small. On a 720-unit panel the limit is 720 - 48 = 672.
        prompt->SetFontSize(PromptSize);
        FitWidth(*prompt, panel->Size().x - 2.0f * PromptMargin);
    }
    // Relies on Destroy taking the child off the list at once; if removal were delayed, the count
    // would not fall and the loop would not end.
    while (plates->ChildCount() > 0) {
        plates->Child(plates->ChildCount() - 1).Destroy();
    }
    // A plate's position in this list is the index its tap reports, so the order given to Show
    // must be kept.
    for (std::size_t i = 0; i < _lastOpts.size(); ++i) {
        BuildOptionPlate(*plates, static_cast<int>(i), _lastOpts[i], _lastBoard, _lastAt, _lastMover,
                         _lastMult);
    }
}

void ChoiceOverlay::BuildOptionPlate(Node& parent, int index, const Core::CaptureResolution& opt,
                                     const Core::Board& board, Core::Pos pendingAt, Core::Player mover,
                                     int mult) {
    const Services::Theme theme = T();
    // Centred top to bottom; from the left never further in than a small margin, so a narrow
    // landscape plate keeps room for its number beside the preview.
    const float pad = std::min(std::max((_plateH - _tile) / 2.0f, 14.0f), MaxTileInset);

    Node& plate = _ui.NewRect("Plate", parent);
    auto& element = plate.AddComponent<Platform::LayoutElement>();
    element.SetPreferredHeight(_plateH);
    element.SetMinHeight(_plateH);
    element.SetPreferredWidth(_plateW);
    element.SetMinWidth(_plateW);
    auto& image = plate.AddComponent<Image>();
    image.SetColor(theme.Surface);
    _ui.Rounded(image, true);
    auto& rim = plate.AddComponent<Platform::Outline>();
    rim.SetEffectDistance({2.0f, -2.0f});
    rim.SetEffectColor(theme.Rim(0.5f));

    auto& button = plate.AddComponent<Platform::Button>();
    button.SetTargetGraphic(&image);
    Platform::ColorTints tints;
    tints.highlighted =
        UiKit::TintTowards(theme.Surface, Color::LerpUnclamped(theme.Surface, theme.Accent, 0.08f));
    tints.pressed =
        UiKit::TintTowards(theme.Surface, Color::LerpUnclamped(theme.Surface, theme.Accent, 0.30f));
    tints.fadeDuration = 0.08f;
    button.SetColors(tints);
    button.OnClick().Add([] {
        if (auto* audio = Services::AudioManager::I()) {
            audio->Tap();
        }
    });
    // The callback is copied into the plate, so replacing _lastPick later does not change what an
    // existing plate calls.
    button.OnClick().Add([pick = _lastPick, index] {
        if (pick) {
            pick(index);
        }
    });
    plate.AddComponent<PressScale>(_pressHost);

    Node& tile = _ui.NewRect("Tile", plate);
    tile.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    tile.SetPivot({0.0f, 0.5f});
    tile.SetSizeDelta({_tile, _tile});
    tile.SetAnchoredPosition({pad, 0.0f});
    // Comes after the size is set, because the preview scales its cells from the tile's size.
    BuildBoardPreview(tile, opt, board, pendingAt, mover);

    BuildScoreColumn(plate, opt, mover, mult, pad);
}

void ChoiceOverlay::BuildScoreColumn(Node& plate, const Core::CaptureResolution& opt, Core::Player mover,
                                     int mult, float pad) {
    const Services::Theme theme = T();
    const bool compact = _plateW < CompactPlateW;

    Node& column = _ui.NewRect("ScoreCol", plate);
    column.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    column.SetOffsetMin({_tile + pad + 16.0f, 0.0f});
    column.SetOffsetMax({-16.0f, 0.0f});
    auto& group = column.AddComponent<Platform::VerticalLayoutGroup>();
    group.SetSpacing(2.0f);
    group.SetChildAlignment(Alignment::MiddleCenter);
    group.SetChildControlWidth(true);
    group.SetChildControlHeight(true);
    group.SetChildForceExpandWidth(true);
    group.SetChildForceExpandHeight(false);

    auto& score = _ui.Label("Score", column, "+" + std::to_string(mult * opt.Score()), compact ? 36 : 46,
                            theme.PieceColor(mover), Alignment::MiddleCenter, FontStyle::Bold);
    UiKit::AddFixedHeight(score.GetNode(), compact ? 44.0f : 54.0f);

    std::string sub = opt.Score() == 1 ? "тройка" : "комбо";
    if (mult > 1) {
        sub += " ×2";
    }
    auto& subLabel = _ui.Label("Sub", column, sub, compact ? 22 : 26, theme.Mut, Alignment::MiddleCenter,
                               FontStyle::Normal);
    UiKit::AddFixedHeight(subLabel.GetNode(), 30.0f);
    // Repeats the column's offsets above and must be kept in step with them. A full-height
    // portrait plate leaves 430 - (206 + 22 + 16) - 16 = 170; the narrowest landscape one, 268
    // with a tile of 139.4 and a pad of 24, leaves 72.6.
    const float width = _plateW - (_tile + pad + 16.0f) - 16.0f;
    FitWidth(score, width);
    FitWidth(subLabel, width);
}

// Scales the font by the ratio of allowed to measured width and rounds down, so rounding cannot
// widen the text again: size 46 measuring 200 against a width of 170 gives 39.1, so 39. A width of
// zero or less leaves the label as it is, which also keeps the divisor above zero.
void ChoiceOverlay::FitWidth(Platform::Label& label, float width) {
    const float shown = label.PreferredWidth();
    if (width > 0.0f && shown > width) {
        label.SetFontSize(std::floor(label.FontSize() * width / shown));
    }
}

// Section: the board preview.

ChoiceOverlay::PreviewWindow ChoiceOverlay::WindowFor(const Core::CaptureResolution& opt) {
    // The bounds start inverted so that the first cell sets them. With no crossed cells they stay
    // inverted, and Grow still turns them into 1..5 both ways.
    const auto crossed = opt.Crossed();
    int rMin = LastIndex;
    int rMax = 0;
    int cMin = LastIndex;
    int cMax = 0;
    for (const Core::Pos& p : crossed) {
        rMin = std::min(rMin, p.R);
        rMax = std::max(rMax, p.R);
        cMin = std::min(cMin, p.C);
        cMax = std::max(cMax, p.C);
    }
    // One cell of margin around the line, where the board has it.
    PreviewWindow w;
    w.cStart = std::max(cMin - 1, 0);
    w.cEnd = std::min(cMax + 1, LastIndex);
    w.rStart = std::max(rMin - 1, 0);
    w.rEnd = std::min(rMax + 1, LastIndex);
    // The side is the longer span, at least 5 and at most the board. For a line on row 0, columns
    // 0..2, the margins give columns 0..3 and rows 0..1, so n is 5 and both grow to 0..4.
    w.n = std::min(std::max({w.cEnd - w.cStart + 1, w.rEnd - w.rStart + 1, 5}), Core::Board::Size);
    Grow(w.cStart, w.cEnd, w.n);
    Grow(w.rStart, w.rEnd, w.n);
    return w;
}

// Rows count downwards while y points up, hence the flipped second term. In a 200 x 200 preview
// with cells of 40 the top left cell lands at (-80, 80) and the bottom right one at (80, -80).
Vector2 ChoiceOverlay::MiniCenter(int r, int c, int rMin, int cMin, float gw, float gh, float cell) {
    return {static_cast<float>(c - cMin) * cell + cell / 2.0f - gw / 2.0f,
            gh / 2.0f - (static_cast<float>(r - rMin) * cell + cell / 2.0f)};
}

void ChoiceOverlay::BuildBoardPreview(Node& tile, const Core::CaptureResolution& opt,
                                      const Core::Board& board, Core::Pos pendingAt, Core::Player mover) {
    const Services::Theme theme = T();
    const PreviewWindow w = WindowFor(opt);
    const Vector2 tileSize = tile.Size();
    const float n = static_cast<float>(w.n);
    const float cell = std::min(tileSize.x / n, tileSize.y / n);
    const float side = cell * n;
    // Fetched once and kept, so both ends of each search and the strike's points come from the
    // same list.
    const auto crossed = opt.Crossed();
    const auto isCrossed = [&](Core::Pos p) {
        return std::find(crossed.begin(), crossed.end(), p) != crossed.end();
    };

    Node& mini = _ui.NewRect("Mini", tile);
    Centred(mini, {0.0f, 0.0f}, {side, side});
    mini.AddComponent<Image>().SetColor(theme.Bg);

    for (int r = w.rStart; r <= w.rEnd; ++r) {
        for (int c = w.cStart; c <= w.cEnd; ++c) {
            const Core::Pos p(r, c);
            const bool struck = isCrossed(p);
            const Vector2 centre = MiniCenter(r, c, w.rStart, w.cStart, side, side, cell);

            Node& square = _ui.NewRect("c", mini);
            Centred(square, centre, {cell - 2.0f, cell - 2.0f});
            // Parity uses board coordinates, not window ones, so a cell keeps its shade however
            // the preview is cropped.
            Color fill =
                (r + c) % 2 == 0 ? Color::LerpUnclamped(theme.Bg, theme.Surface2, 0.55f) : theme.Surface2;
            if (struck) {
                fill = Color::LerpUnclamped(fill, theme.Accent, 0.4f);
            }
            square.AddComponent<Image>().SetColor(fill);

            // The board still shows the position before the move; the pending cell gets the
            // mover's piece so the line reads complete.
            const int v = p == pendingAt ? static_cast<int>(mover) : board[p];
            if (v == 0) {
                continue;
            }
            Node& piece = _ui.NewRect("p", mini);
            Centred(piece, centre, {cell * 0.82f, cell * 0.82f});
            auto& pieceImg = piece.AddComponent<Image>();
            pieceImg.SetPreserveAspect(true);
            // The sign marks a dead piece and the magnitude picks the sprite: 1 and -1 use the X
            // set, other non-zero values the O set.
            const PieceMap& sprites = v == 1 || v == -1 ? _xS : _oS;
            const auto sprite = sprites.find(theme.Style);
            pieceImg.SetSprite(sprite != sprites.end() ? sprite->second : nullptr);
            const Color stone = theme.StoneColor(v);
            // Dead pieces get the theme's dead shade whether struck or not. Among live ones,
            // struck pieces keep their full colour and the rest fade half-way into the surface, so
            // the line stands out.
            if (v < 0) {
                pieceImg.SetColor(theme.Dead(stone));
            } else {
                pieceImg.SetColor(struck ? stone : Color::LerpUnclamped(stone, theme.Surface, 0.5f));
            }
        }
    }

    std::vector<Vector2> points;
    points.reserve(crossed.size());
    for (const Core::Pos& p : crossed) {
        points.push_back(MiniCenter(p.R, p.C, w.rStart, w.cStart, side, side, cell));
    }
    // Rendered after the squares and pieces, from centres worked out the same way, so the strike
    // runs through the crossed cells. Its width is about a quarter of a cell but at least 7: cells
    // of 41.2 give 10.7, while cells of 25.75 would give 6.7 and get 7. Without a style getter,
    // Dissolve is used.
    _strike.Render(mini, points, std::max(cell * 0.26f, 7.0f), theme.Strike,
                   _strikeStyle ? _strikeStyle() : Services::StrikeStyle::Dissolve);
}

} // namespace Zarvek::Client::UI
