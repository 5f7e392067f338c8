#pragma once

#include <array>
#include <functional>
#include <memory>

#include "client/services/SpriteSet.h"
#include "client/services/Theme.h"
#include "client/ui/ThemeGetter.h"
#include "core/Board.h"
#include "core/Pos.h"
#include "platform/base/Vector2.h"
#include "platform/gfx/Sprite.h"
#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"

namespace Zarvek::Core {
class GameState;
}

namespace Zarvek::Platform {
class Button;
class GridLayoutGroup;
class Image;
class Node;
class Outline;
class RandomSource;
class RoutineHost;
class Shadow;
} // namespace Zarvek::Platform

namespace Zarvek::Client::UI {

// The 8 x 8 board of the game screen: a framed square panel holding a checkerboard of
// rounded cell tiles, each with a glow halo and a mark, and a transparent overlay above the
// cells where strike lines, flashes and particles are placed. It sizes itself from the
// canvas and the space the game screen's bars keep free, in portrait and landscape, paints
// whatever a game state holds and turns cell taps into (row, column) calls. It knows no
// rules. The game screen creates and owns the one instance; the match controller, the move
// choreography and the game effects read its geometry and animate its marks and frame.
class BoardView {
public:
    using CellFn = std::function<void(int row, int column)>;
    using SpritePtr = std::shared_ptr<const Platform::Sprite>;
    using PieceMap = Services::SpriteSet::PieceMap;

    static constexpr int N = Core::Board::Size;
    // Gap over cell: 2/39, so 8 cells and 7 gaps fill 8 + 14/39 = 8.358974 cells.
    static constexpr float GapRatio = 0.051282052f;
    static constexpr float CellsPerSide = 8.358974f;
    static constexpr float SidePad = 16.0f;
    // The frame's border around the cells, both sides together.
    static constexpr float FrameMargin = 26.0f;
    // Below this side the board stops shrinking, however small the canvas.
    static constexpr float MinSide = 120.0f;
    // Cell size the tile sprite's corner proportion was drawn for.
    static constexpr float DesignCell = 78.0f;
    static constexpr float HaloScale = 1.35f;
    static constexpr float LandscapeTopBottom = 44.0f;

    // `canvas` is the canvas root (its size drives the layout and full-screen flashes go
    // under it); `pressHost` runs the cells' press feedback and `random` gives the shake its
    // jitter. All three must outlive the view.
    BoardView(Platform::Node& canvas, ThemeGetter theme, SpritePtr round, SpritePtr glow, PieceMap xS,
              PieceMap oS, CellFn onCell, Platform::RoutineHost& pressHost, Platform::RandomSource& random);
    BoardView(const BoardView&) = delete;
    BoardView& operator=(const BoardView&) = delete;

    // Builds "Frame" with "Board" (64 cells) and "Overlay" under `parent`, then lays out.
    void Build(Platform::Node& parent);

    void SetReserves(float top, float bottom);
    void SetLandscapeReserve(float side);
    // Landscape room kept free left and right of the board, each side on its own.
    void SetLandscapeSides(float left, float right);
    void SetLandscape(bool landscape);
    // Places the board for the canvas and the reserves. Every layout empties the overlay,
    // so it ends with the relaid callback, which draws back what must stay on the board.
    void Layout();
    void SetOnRelaid(std::function<void()> relaid) { _onRelaid = std::move(relaid); }

    // Paints every mark and halo from the state's board.
    void RenderState(const Core::GameState& state);

    // The mark node of a cell, or null when the cell or its mark is missing.
    Platform::Node* Mark(int r, int c) const;
    // Centre of a cell in board and overlay coordinates (origin at their centre, y up).
    Platform::Vector2 CellCenter(Core::Pos p) const { return CellCenterFor(p, _cell, _gap); }
    // The same for any cell size and gap.
    static Platform::Vector2 CellCenterFor(Core::Pos p, float cell, float gap);
    void ClearOverlay();
    // Jolts the frame around its resting place, fading out over `dur` seconds; nothing
    // happens without a frame or a host.
    void Shake(Platform::RoutineHost* host, float amp, float dur);
    void ResetFrame();
    void ApplyTheme();

    float Content() const { return N * _cell + (N - 1) * _gap; }
    float Cell() const { return _cell; }
    float Gap() const { return _gap; }
    bool IsLandscape() const { return _landscape; }
    Platform::Vector2 FrameBase() const { return _live->frameBase; }
    Platform::Node* Overlay() const { return _overlay.Get(); }
    Platform::Node* Frame() const { return _frame.Get(); }
    Platform::Node* Canvas() const { return _canvas.Get(); }

private:
    // What a running shake reads each frame: the resting place may move under it when the
    // screen is laid out again. Shared so a shake that outlives the view ends quietly.
    struct LiveGeometry {
        Platform::Vector2 frameBase{0.0f, -40.0f};
    };

    template <class T> using Grid = std::array<std::array<Platform::Handle<T>, N>, N>;

    Services::Theme T() const { return _theme(); }
    Services::Theme::Color FrameFill() const;
    Services::Theme::Color FrameRimColor() const;
    void PaintFrameShadow();
    void PaintTiles();
    void BuildCell(Platform::Node& board, const Services::Theme& theme, int r, int c);
    void ApplyCellGeometry();

    static Platform::Routine ShakeCo(Platform::Handle<Platform::Node> frame,
                                     std::weak_ptr<const LiveGeometry> live, Platform::RoutineHost& host,
                                     Platform::RandomSource& random, float amp, float dur);

    float _topReserve = 260.0f;
    float _bottomReserve = 140.0f;
    float _landscapeLeft = 290.0f;
    float _landscapeRight = 290.0f;
    std::function<void()> _onRelaid;
    Platform::Handle<Platform::Node> _canvas;
    ThemeGetter _theme;
    SpritePtr _round;
    SpritePtr _glow;
    SpritePtr _cellTile;
    PieceMap _xS;
    PieceMap _oS;
    CellFn _onCell;
    Platform::RoutineHost& _pressHost;
    Platform::RandomSource& _random;

    Grid<Platform::Button> _cells;
    Grid<Platform::Image> _cellImg;
    Grid<Platform::Image> _markImg;
    Grid<Platform::Image> _haloImg;
    Platform::Handle<Platform::GridLayoutGroup> _grid;
    Platform::Handle<Platform::Node> _frame;
    Platform::Handle<Platform::Node> _board;
    Platform::Handle<Platform::Node> _overlay;
    Platform::Handle<Platform::Image> _frameImg;
    Platform::Handle<Platform::Shadow> _frameShadow;
    Platform::Handle<Platform::Outline> _frameRim;

    float _cell = 78.0f;
    float _gap = 6.0f;
    std::shared_ptr<LiveGeometry> _live = std::make_shared<LiveGeometry>();
    bool _landscape = false;
};

} // namespace Zarvek::Client::UI
