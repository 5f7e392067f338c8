/*
 * Builds the board's node tree and keeps it in step with the canvas size, the theme and the game
 * state. Build creates the frame, the cells and the effects overlay, then Layout sizes them; later
 * changes of reserve or orientation go through Layout again. RenderState paints marks and halos
 * while ApplyTheme paints the frame and tiles, so a full theme change needs both. Nodes are kept
 * as handles and looked up on each use, and the resting position of the frame lives in _live,
 * which running shakes share.
 */
#include "client/ui/BoardView.h"

#include <algorithm>
#include <string>

#include "client/services/SpriteFactory.h"
#include "client/ui/PressScale.h"
#include "client/ui/UiKit.h"
#include "core/GameState.h"
#include "platform/random/RandomSource.h"
#include "platform/scene/Button.h"
#include "platform/scene/GridLayoutGroup.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/scene/Shadow.h"
#include "platform/time/RoutineHost.h"
#include "platform/time/RoutineScheduler.h"

namespace Zarvek::Client::UI {

using Platform::Color;
using Platform::Handle;
using Platform::Image;
using Platform::Node;
using Platform::Vector2;
using Platform::Vector3;

namespace {

constexpr Vector2 Centre{0.5f, 0.5f};

// Anchors and pivot share the parent's midpoint, so the size is absolute and any later position is
// an offset from the centre.
void Centred(Node& node, Vector2 size) {
    node.SetAnchors(Centre, Centre);
    node.SetPivot(Centre);
    node.SetSizeDelta(size);
    node.SetAnchoredPosition({0.0f, 0.0f});
}

// Stretches the node to its parent less a margin on each side: an inset of 8 in a cell of 100
// leaves 84.
void Inset(Node& node, float inset) {
    node.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    node.SetOffsetMin({inset, inset});
    node.SetOffsetMax({-inset, -inset});
}

// Red, green and blue moved from a towards b; alpha is the caller's.
Color MixRgb(Color a, Color b, float k, float alpha) {
    return Color::LerpUnclamped(a, b, k).WithAlpha(alpha);
}

} // namespace

BoardView::BoardView(Node& canvas, ThemeGetter theme, SpritePtr round, SpritePtr glow, PieceMap xS,
                     PieceMap oS, CellFn onCell, Platform::RoutineHost& pressHost,
                     Platform::RandomSource& random)
    : _canvas(canvas), _theme(std::move(theme)), _round(std::move(round)), _glow(std::move(glow)),
      _xS(std::move(xS)), _oS(std::move(oS)), _onCell(std::move(onCell)), _pressHost(pressHost),
      _random(random) {}

void BoardView::Build(Node& parent) {
    // Made before the cells because BuildCell gives this one sprite to each tile.
    _cellTile = Services::SpriteFactory::MakeCellTile(48, 18);

    Node& frame = parent.CreateChild("Frame");
    // A provisional size; the Layout call at the end replaces it once the canvas has room.
    Centred(frame, {Content() + FrameMargin, Content() + FrameMargin});
    frame.SetAnchoredPosition(_live->frameBase);
    auto& frameImg = frame.AddComponent<Image>();
    frameImg.SetSprite(_round);
    frameImg.SetType(Image::Type::Sliced);
    frameImg.SetColor(FrameFill());
    _frameShadow = frame.AddComponent<Platform::Shadow>();
    PaintFrameShadow();
    auto& rim = frame.AddComponent<Platform::Outline>();
    rim.SetEffectDistance({2.0f, -2.0f});
    rim.SetEffectColor(FrameRimColor());
    _frame = frame;
    _frameImg = frameImg;
    _frameRim = rim;

    Node& board = frame.CreateChild("Board");
    Centred(board, {Content(), Content()});
    auto& grid = board.AddComponent<Platform::GridLayoutGroup>();
    grid.SetColumnCount(N);
    grid.SetCellSize({_cell, _cell});
    grid.SetSpacing({_gap, _gap});
    grid.SetChildAlignment(Platform::Alignment::MiddleCenter);
    _board = board;
    _grid = grid;
    const Services::Theme theme = T();
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c) {
            BuildCell(board, theme, r, c);
        }
    }

    // Drawn above the cells; it never takes a touch, so taps reach the cells under effects.
    Node& overlay = frame.CreateChild("Overlay");
    Centred(overlay, {Content(), Content()});
    auto& fader = overlay.AddComponent<Platform::GroupFader>();
    fader.SetBlocksInput(false);
    fader.SetInteractable(false);
    overlay.SetAsLastSibling();
    _overlay = overlay;

    // Has to come last: Layout returns early unless the frame, board, overlay and grid handles are
    // all set.
    Layout();
}

// Creates one tile with its button, a halo and a mark on top. Halo and mark start disabled, and
// RenderState switches them on when the cell holds a piece.
void BoardView::BuildCell(Node& board, const Services::Theme& theme, int r, int c) {
    Node& cell = board.CreateChild("Cell_" + std::to_string(r) + "_" + std::to_string(c));
    auto& tile = cell.AddComponent<Image>();
    tile.SetSprite(_cellTile);
    tile.SetType(Image::Type::Sliced);
    tile.SetColor((r + c) % 2 == 0 ? theme.CellA : theme.CellB);
    auto& button = cell.AddComponent<Platform::Button>();
    button.SetTransition(Platform::Selectable::Transition::None);
    // Captures a copy of the callback and the coordinates rather than the view, so a click never
    // reaches through a BoardView pointer.
    button.OnClick().Add([onCell = _onCell, r, c] {
        if (onCell) {
            onCell(r, c);
        }
    });
    cell.AddComponent<PressScale>(_pressHost);

    // The halo is wider than its cell; it must not steal taps from the neighbours.
    Node& halo = cell.CreateChild("Halo");
    Centred(halo, {HaloScale * _cell, HaloScale * _cell});
    auto& haloImg = halo.AddComponent<Image>();
    haloImg.SetSprite(_glow);
    haloImg.SetRaycastTarget(false);
    haloImg.SetEnabled(false);

    Node& mark = cell.CreateChild("Mark");
    // A starting margin only; ApplyCellGeometry replaces it with a tenth of the cell size.
    Inset(mark, 8.0f);
    auto& markImg = mark.AddComponent<Image>();
    // Uses find so that a style without an entry gives a null sprite instead of adding one to the
    // map or throwing.
    const auto sprite = _xS.find(theme.Style);
    markImg.SetSprite(sprite != _xS.end() ? sprite->second : nullptr);
    markImg.SetColor(theme.X);
    markImg.SetPreserveAspect(true);
    markImg.SetEnabled(false);

    _cells[r][c] = button;
    _cellImg[r][c] = tile;
    _haloImg[r][c] = haloImg;
    _markImg[r][c] = markImg;
}

// These reserves count in portrait only. Unlike the landscape setters, this one lays out again
// even when the values are unchanged, which also empties the overlay.
void BoardView::SetReserves(float top, float bottom) {
    _topReserve = top;
    _bottomReserve = bottom;
    Layout();
}

void BoardView::SetLandscapeReserve(float side) {
    SetLandscapeSides(side, side);
}

void BoardView::SetLandscapeSides(float left, float right) {
    // Skipping an unchanged pair matters because Layout clears the overlay and would cut off
    // effects in progress.
    if (left == _landscapeLeft && right == _landscapeRight) {
        return;
    }
    _landscapeLeft = left;
    _landscapeRight = right;
    Layout();
}

void BoardView::SetLandscape(bool landscape) {
    if (landscape == _landscape) {
        return;
    }
    _landscape = landscape;
    Layout();
}

// Fits a square board into the canvas area left by the reserves, derives cell and gap from its
// side, then resizes the nodes and moves the frame. Before Build it does nothing, so values set
// early are simply picked up by Build's own call.
void BoardView::Layout() {
    Node* canvas = _canvas.Get();
    Node* frame = _frame.Get();
    Node* board = _board.Get();
    Node* overlay = _overlay.Get();
    auto* grid = _grid.Get();
    if (!canvas || !frame || !board || !overlay || !grid) {
        return;
    }

    const Vector2 size = canvas->Size();
    const float left = _landscape ? _landscapeLeft : SidePad;
    const float right = _landscape ? _landscapeRight : SidePad;
    const float top = _landscape ? LandscapeTopBottom : _topReserve;
    const float bottom = _landscape ? LandscapeTopBottom : _bottomReserve;
    // In landscape the columns beside the board are full, so the frame's border must fit
    // between them too; in portrait it may reach into the narrow side margins.
    const float w = size.x - left - right - (_landscape ? FrameMargin : 0.0f);
    const float h = size.y - top - bottom;
    // No room at all (a minimised or half-built window): keep what was there.
    if (w <= 1.0f || h <= 1.0f) {
        return;
    }

    // The shorter side decides: 600 by 900 gives 600. MinSide is a floor, so in a smaller area the
    // board stops shrinking and may reach beyond it.
    const float s = std::max(std::min(w, h), MinSide);
    // Updated before the nodes are touched, because the grid and ApplyCellGeometry take their
    // sizes from these two fields.
    _cell = s / CellsPerSide;
    _gap = _cell * GapRatio;

    grid->SetCellSize({_cell, _cell});
    grid->SetSpacing({_gap, _gap});
    board->SetSizeDelta({Content(), Content()});
    overlay->SetSizeDelta({Content(), Content()});
    frame->SetSizeDelta({Content() + FrameMargin, Content() + FrameMargin});
    ApplyCellGeometry();

    // Offset of the free area's centre from the canvas centre. With 300 reserved on the left and
    // 100 on the right, the frame moves 100 to the right; a larger bottom reserve moves it up.
    _live->frameBase = {(left - right) / 2.0f, (bottom - top) / 2.0f};
    frame->SetAnchoredPosition(_live->frameBase);
    // Effects already drawn were placed for the old cell size. The callback follows, so its owner
    // can draw again on an empty overlay with the final geometry.
    ClearOverlay();
    if (_onRelaid) {
        _onRelaid();
    }
}

// Rescales what the grid does not: the tile's corner slices, the halo and the mark's margin. At
// half of DesignCell the multiplier is 2 * 1.3 = 2.6, which shrinks the corners along with the
// cell. Layout calls this only after finding room, so _cell is not zero in the division.
void BoardView::ApplyCellGeometry() {
    // Keeps the tile's rounded corners in the same proportion to the cell at any size.
    const float multiplier = (DesignCell / _cell) * 1.3f;
    const float inset = 0.1f * _cell;
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c) {
            if (Image* tile = _cellImg[r][c].Get()) {
                tile->SetPixelsPerUnitMultiplier(multiplier);
            }
            if (Image* halo = _haloImg[r][c].Get()) {
                // The halo is centred rather than stretched, so it does not follow the cell's size
                // by itself.
                halo->GetNode().SetSizeDelta({HaloScale * _cell, HaloScale * _cell});
            }
            if (Image* mark = _markImg[r][c].Get()) {
                Inset(mark->GetNode(), inset);
            }
        }
    }
}

// Repaints each cell from the state alone, so it can be called repeatedly and after any
// interrupted animation. 1 and 2 are live X and O, -1 and -2 their struck forms; struck pieces
// keep their shape and take the faded colour.
void BoardView::RenderState(const Core::GameState& state) {
    const Services::Theme theme = T();
    const auto xIt = _xS.find(theme.Style);
    const auto oIt = _oS.find(theme.Style);
    const SpritePtr xSprite = xIt != _xS.end() ? xIt->second : nullptr;
    const SpritePtr oSprite = oIt != _oS.end() ? oIt->second : nullptr;
    const bool dark = theme.IsDark();
    const Core::Board& cells = state.Board();

    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c) {
            const int v = cells(r, c);
            if (Image* mark = _markImg[r][c].Get()) {
                // The move choreography may have left a punch half-way.
                mark->GetNode().SetLocalScale(Vector3::One());
                // Any other value hides the mark; its old sprite and colour remain but are not
                // drawn.
                mark->SetEnabled(v == 1 || v == 2 || v == -1 || v == -2);
                if (v == 1 || v == -1) {
                    mark->SetSprite(xSprite);
                } else if (v == 2 || v == -2) {
                    mark->SetSprite(oSprite);
                }
                if (v == 1) {
                    mark->SetColor(theme.X);
                } else if (v == 2) {
                    mark->SetColor(theme.O);
                } else if (v == -1) {
                    mark->SetColor(theme.Dead(theme.X));
                } else if (v == -2) {
                    mark->SetColor(theme.Dead(theme.O));
                }
            }
            if (Image* halo = _haloImg[r][c].Get()) {
                const bool live = v == 1 || v == 2;
                // Only live pieces on a dark theme glow, so striking a piece or switching to a
                // light theme turns its halo off at the next render.
                halo->SetEnabled(live && dark);
                if (live && dark) {
                    halo->SetColor(theme.StoneColor(v).WithAlpha(0.4f));
                }
            }
        }
    }
}

// Returns null for a position off the board, checked before the array is indexed, and also when
// the mark no longer exists or was never built. Callers must test the result.
Node* BoardView::Mark(int r, int c) const {
    if (!Core::Board::InBounds(r, c)) {
        return nullptr;
    }
    Image* mark = _markImg[r][c].Get();
    return mark ? &mark->GetNode() : nullptr;
}

// Centre of a cell relative to the board's centre, with y pointing up, so row 0 is at the top. For
// a cell of 100 and a gap of 10, column 0 lies at 50 - half and column 1 at 160 - half.
Vector2 BoardView::CellCenterFor(Core::Pos p, float cell, float gap) {
    const float half = (N * cell + (N - 1) * gap) / 2.0f;
    const float step = cell + gap;
    return {step * static_cast<float>(p.C) + cell / 2.0f - half,
            half - cell / 2.0f - step * static_cast<float>(p.R)};
}

void BoardView::ClearOverlay() {
    Node* overlay = _overlay.Get();
    if (!overlay) {
        return;
    }
    // Relies on Destroy lowering ChildCount at once; with deferred removal this loop would not
    // end.
    while (overlay->ChildCount() > 0) {
        overlay->Child(overlay->ChildCount() - 1).Destroy();
    }
}

// Does nothing without a host or a built frame. The routine receives the frame handle and shared
// geometry instead of the view, so it can notice when either is gone.
void BoardView::Shake(Platform::RoutineHost* host, float amp, float dur) {
    if (!host || !_frame) {
        return;
    }
    host->Start(ShakeCo(_frame, _live, *host, _random, amp, dur));
}

// Handle and weak pointer are copied into the coroutine and survive between frames. The host and
// random source are held by reference and must outlive it.
Platform::Routine BoardView::ShakeCo(Handle<Node> frame, std::weak_ptr<const LiveGeometry> live,
                                     Platform::RoutineHost& host, Platform::RandomSource& random, float amp,
                                     float dur) {
    const Platform::FrameClock& clock = host.Scheduler().Clock();
    float t = 0.0f;
    while (true) {
        // Looked up again each frame, since the frame or the view may have been destroyed while
        // the routine was suspended.
        Node* node = frame.Get();
        const auto geometry = live.lock();
        if (!node || !geometry) {
            co_return;
        }
        // Tested before the division by dur below, so a duration of 0 just puts the frame at rest
        // and ends.
        if (t >= dur) {
            node->SetAnchoredPosition(geometry->frameBase);
            co_return;
        }
        t += clock.DeltaTime();
        const Vector2 u = random.InsideUnitCircle();
        // The reach fades linearly: with amp 10 and dur 0.4, at t = 0.1 the offset is at most 7.5.
        // Adding to the current frameBase, not the last position, stops drift and follows a Layout
        // made during the shake.
        node->SetAnchoredPosition(geometry->frameBase + u * ((1.0f - t / dur) * amp));
        co_await Platform::NextFrame();
    }
}

// Puts the frame back at rest but stops no routine, so a shake still running moves it again on its
// next step.
void BoardView::ResetFrame() {
    if (Node* frame = _frame.Get()) {
        frame->SetAnchoredPosition(_live->frameBase);
    }
}

// Changes colours only and leaves the geometry alone, so effects on the overlay survive.
void BoardView::ApplyTheme() {
    if (Image* frameImg = _frameImg.Get()) {
        frameImg->SetColor(FrameFill());
    }
    if (auto* rim = _frameRim.Get()) {
        rim->SetEffectColor(FrameRimColor());
    }
    PaintFrameShadow();
    PaintTiles();
}

void BoardView::PaintTiles() {
    const Services::Theme theme = T();
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c) {
            if (Image* tile = _cellImg[r][c].Get()) {
                // The same chequer rule as in BuildCell, with even r + c taking CellA; the two
                // must agree or the pattern flips on a theme change.
                tile->SetColor((r + c) % 2 == 0 ? theme.CellA : theme.CellB);
            }
        }
    }
}

Color BoardView::FrameFill() const {
    const Services::Theme theme = T();
    // Slightly nearer the cell colour than the surface: red values of 13 and 35 give about 25.
    return Color::LerpUnclamped(theme.Surface, theme.CellA, 0.55f);
}

Color BoardView::FrameRimColor() const {
    const Services::Theme theme = T();
    // A quarter of the way from O to the accent, and more opaque on dark themes.
    return MixRgb(theme.O, theme.Accent, 0.25f, theme.IsDark() ? 0.55f : 0.4f);
}

void BoardView::PaintFrameShadow() {
    UiKit::PaintThemedShadow(_frameShadow.Get(), T(), 0.46f, 0.24f, -6.0f, -4.0f);
}

} // namespace Zarvek::Client::UI
