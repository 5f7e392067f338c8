#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/services/SpriteSet.h"
#include "client/services/StrikeStyle.h"
#include "client/services/Theme.h"
#include "client/ui/ThemeGetter.h"
#include "core/Board.h"
#include "core/CaptureResolution.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "platform/base/Vector2.h"
#include "platform/scene/Handle.h"

namespace Zarvek::Platform {
class Image;
class Label;
class Node;
class RoutineHost;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {
class StrikeRenderer;
}

namespace Zarvek::Client::UI {

class GameFx;
class UiKit;

// The full-screen dimmed layer in which the mover picks how to strike an axis that offers
// more than one way: a prompt, a hint and one tappable plate per option, each with a small
// cropped preview of the board around the option's line, struck through, and the points it
// would bring. A tap reports the option's index; the controller then shows the next axis or
// switches the panel off. The game screen creates it, adds its nodes to its own tree and
// forwards the choice and orientation changes. It keeps copies of the last Show arguments so
// an orientation change can rebuild the plates unasked.
class ChoiceOverlay {
public:
    using StrikeStyleGetter = std::function<Services::StrikeStyle()>;
    using GameFxGetter = std::function<GameFx*()>;
    using PickFn = std::function<void(int index)>;
    using PieceMap = Services::SpriteSet::PieceMap;

    // Where a preview shows the board: rows rStart..rEnd and columns cStart..cEnd, a square
    // of side n cells.
    struct PreviewWindow {
        int rStart = 0;
        int rEnd = 0;
        int cStart = 0;
        int cEnd = 0;
        int n = 0;

        bool operator==(const PreviewWindow&) const = default;
    };

    // Plate width and height and the side of its preview tile.
    struct PlateSize {
        float w = 0.0f;
        float h = 0.0f;
        float tile = 0.0f;

        bool operator==(const PlateSize&) const = default;
    };

    // The kit, strike renderer and host (which runs the plates' press feedback) must outlive
    // the overlay.
    ChoiceOverlay(UiKit& ui, ThemeGetter theme, const Services::StrikeRenderer& strike,
                  StrikeStyleGetter strikeStyle, GameFxGetter gameFx, PieceMap xS, PieceMap oS,
                  Platform::RoutineHost& pressHost);
    ChoiceOverlay(const ChoiceOverlay&) = delete;
    ChoiceOverlay& operator=(const ChoiceOverlay&) = delete;

    // Builds "Choice" with "Prompt", "Hint" and "Plates" under `parent`, hidden.
    void Build(Platform::Node& parent);
    void ApplyLayout(bool landscape);
    void Show(const std::string& prompt, const Core::Board& board, Core::Pos pendingAt, Core::Player mover,
              std::span<const Core::CaptureResolution> options, int mult, PickFn onPick);

    Platform::Node* Panel() const { return _panel.Get(); }
    bool IsLandscape() const { return _landscape; }
    PlateSize CurrentPlateSize() const { return {_plateW, _plateH, _tile}; }

    // The plate and tile sizes for `count` options on a panel of the given size.
    static PlateSize PlateSizeFor(bool landscape, int count, Platform::Vector2 panelSize);
    // The square of the board a preview shows around the option's crossed cells.
    static PreviewWindow WindowFor(const Core::CaptureResolution& opt);
    // Centre of cell (r, c) in a preview of gw x gh units whose first row and column are
    // rMin and cMin.
    static Platform::Vector2 MiniCenter(int r, int c, int rMin, int cMin, float gw, float gh, float cell);

private:
    Services::Theme T() const { return _theme(); }
    // Shrinks the label's font until its text is no wider than `width`.
    static void FitWidth(Platform::Label& label, float width);
    void RebuildPlates();
    void BuildOptionPlate(Platform::Node& parent, int index, const Core::CaptureResolution& opt,
                          const Core::Board& board, Core::Pos pendingAt, Core::Player mover, int mult);
    void BuildBoardPreview(Platform::Node& tile, const Core::CaptureResolution& opt, const Core::Board& board,
                           Core::Pos pendingAt, Core::Player mover);
    void BuildScoreColumn(Platform::Node& plate, const Core::CaptureResolution& opt, Core::Player mover,
                          int mult, float pad);

    UiKit& _ui;
    ThemeGetter _theme;
    const Services::StrikeRenderer& _strike;
    StrikeStyleGetter _strikeStyle;
    GameFxGetter _gameFx;
    PieceMap _xS;
    PieceMap _oS;
    Platform::RoutineHost& _pressHost;

    Platform::Handle<Platform::Node> _panel;
    Platform::Handle<Platform::Image> _dim;
    Platform::Handle<Platform::Label> _prompt;
    Platform::Handle<Platform::Node> _col;
    bool _landscape = false;
    float _plateW = 400.0f;
    float _plateH = 250.0f;
    float _tile = 206.0f;

    Core::Board _lastBoard;
    Core::Pos _lastAt;
    Core::Player _lastMover = Core::Player::X;
    std::vector<Core::CaptureResolution> _lastOpts;
    int _lastMult = 1;
    PickFn _lastPick;
};

} // namespace Zarvek::Client::UI
