#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "client/services/CaptureFx.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/StrikeStyle.h"
#include "client/services/Theme.h"
#include "client/ui/ThemeGetter.h"
#include "core/Board.h"
#include "core/CaptureResolution.h"
#include "core/Pos.h"
#include "platform/base/Alignment.h"
#include "platform/base/Color.h"
#include "platform/base/Rect.h"
#include "platform/base/Vector2.h"
#include "platform/gfx/Sprite.h"
#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"

namespace Zarvek::Platform {
class FrameClock;
class GroupFader;
class Image;
class Label;
class Node;
class RoutineHost;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {
class CaptureFxService;
}

namespace Zarvek::Client::UI {

class BoardView;
class UiKit;

// The toolbox of short effects that make a move feel physical: strike lines and their
// flash, punches of marks and chips, floating +N numbers and the combo banner, the chosen
// capture effect with its board shake, and the full-screen tint flash. Each operation builds
// a few nodes, starts a timed routine on the host that animates them and lets the routine
// destroy them; nothing per effect is kept here. The move choreography decides when each
// runs, the match controller redraws stored strikes and wipes everything between games.
// The board view, theme, strike style and capture effect are read through getters at every
// use, so a change in the settings is seen by the next effect.
class GameFx {
public:
    using BoardGetter = std::function<BoardView*()>;
    using StrikeStyleGetter = std::function<Services::StrikeStyle()>;
    using CaptureFxGetter = std::function<Services::CaptureFx()>;
    using SpritePtr = std::shared_ptr<const Platform::Sprite>;
    using Bag = Services::StrikeRenderer::Bag;

    // How hard and how long the board shakes for one struck line.
    struct ShakeSpec {
        float amp = 0.0f;
        float dur = 0.0f;

        bool operator==(const ShakeSpec&) const = default;
    };

    static constexpr float LineFlashDur = 0.24f;
    static constexpr float ChipDeltaDur = 0.68f;
    static constexpr float RiseDur = 0.78f;
    // A strike's number: how far beside the line's middle it stands and how far it rises,
    // in cells, and its punch's peak scale.
    static constexpr float FloatOffset = 0.72f;
    static constexpr float FloatRise = 0.7f;
    static constexpr float FloatPunchPeak = 1.25f;
    // Room kept around a number at the canvas's edges.
    static constexpr float FloatMargin = 6.0f;
    // A chip's +N: the score label's right inset, the air left of the digits, and how far
    // its top stands above the chip's top edge.
    static constexpr float ChipScoreInset = 18.0f;
    static constexpr float ChipDeltaGap = 10.0f;
    static constexpr float ChipDeltaTop = 8.0f;
    static constexpr float ScreenFlashDur = 0.18f;
    static constexpr float ScreenFlashAlpha = 0.16f;
    static constexpr int SparksPerCell = 5;
    static constexpr int PixelsPerCell = 8;

    // The host, kit, particle service and strike renderer must outlive every effect started;
    // in the game they all live for the whole run.
    GameFx(Platform::RoutineHost& host, UiKit& ui, BoardGetter board, Services::CaptureFxService& fx,
           const Services::StrikeRenderer& strike, ThemeGetter theme, StrikeStyleGetter strikeStyle,
           CaptureFxGetter captureFx, SpritePtr glow);

    // Draws the stroke through the cells' centres on the board overlay, in `col` or the
    // theme's strike colour, and returns the node to flash (null for Spray or without a board).
    Platform::Node* DrawStrike(std::span<const Core::Pos> cells, float thick, Bag* bag,
                               std::optional<Platform::Color> col = std::nullopt);
    // Grows a fresh stroke from its middle while it fades from white into `baseCol`.
    void FlashLine(Platform::Node* line, Platform::Color baseCol);
    // A scale pop up to `peak` and back over `dur` seconds.
    void Punch(Platform::Node* rt, float dur, float peak);
    // A small +N rising from a score chip's top-right corner; nothing for delta <= 0.
    void FloatChipDelta(Platform::Node* chip, int delta, Platform::Color col);
    // +(mult x score) floating over the struck line.
    void FloatScore(const Core::CaptureResolution& res, int mult);
    // +points floating over the line through crossed (in line order), for a strike known
    // only by its cells, as the game server reports one.
    void FloatScore(std::span<const Core::Pos> crossed, int points);
    // The "КОМБО ×2" banner with +total under it, over the upper part of the board.
    void FloatCombo(int total);
    // The chosen capture effect on the line's cells, with its shake.
    void PlayCapture(std::span<const Core::Pos> cells, const Core::Board& board);
    // A faint full-screen tint that fades out.
    void Flash(Platform::Color col);

    void Burst(std::span<const Core::Pos> cells, Platform::Color col);
    void Sparkle(std::span<const Core::Pos> cells, Platform::Color col);
    void Bubbles(std::span<const Core::Pos> cells, Platform::Color col);
    void PixelDissolve(std::span<const Core::Pos> cells, const Core::Board& board);

    // Removes every effect node from the board and the screen and puts the frame back.
    void ClearTransient();

    // Height of the combo banner's centre over a board of side `content`.
    static float ComboY(float content) { return 0.36f * content; }
    // The shake a line of `cells` cells gets under each capture effect.
    static ShakeSpec CaptureShake(Services::CaptureFx effect, int cells);

    // Board geometry as the effects see it (zero without a board view).
    Platform::Vector2 CellCenter(Core::Pos p) const;
    float Cell() const;
    float Content() const;

private:
    // Where a number of this half size may stand in the overlay and stay on the canvas.
    Platform::Rect FloatRoom(const Platform::Node& overlay, Platform::Vector2 half) const;
    bool FitsCanvas(const Platform::Node& overlay, Platform::Vector2 place, Platform::Vector2 half) const;
    Platform::Vector2 KeepOnCanvas(const Platform::Node& overlay, Platform::Vector2 place,
                                   Platform::Vector2 half) const;

    Services::Theme T() const { return _theme(); }
    BoardView* B() const { return _board ? _board() : nullptr; }
    Platform::Node* Overlay() const;
    const Platform::FrameClock& Clock() const;
    // A centred node under `parent` with a group fader, for the floating numbers.
    Platform::Node& NewFloat(const char* name, Platform::Node& parent, Platform::Vector2 position,
                             Platform::Vector2 size);
    // A soft dark glow behind a floating number, reaching past its node by `spread`.
    void AddBloom(Platform::Node& parent, Platform::Vector2 spread, float alpha);
    // A bold label with a black outline at `outline` distance, for numbers over the board.
    Platform::Label& OutlinedLabel(Platform::Node& parent, const char* name, const std::string& text,
                                   int size, Platform::Color color, Platform::Alignment anchor,
                                   Platform::Vector2 outline, float outlineAlpha);

    static Platform::Routine FlashLineCo(const Platform::FrameClock& clock,
                                         Platform::Handle<Platform::Image> image, Platform::Color baseCol);
    static Platform::Routine PunchCo(const Platform::FrameClock& clock, Platform::Handle<Platform::Node> node,
                                     float dur, float peak);
    static Platform::Routine ChipDeltaAnim(const Platform::FrameClock& clock,
                                           Platform::Handle<Platform::Node> node,
                                           Platform::Handle<Platform::GroupFader> fader);
    static Platform::Routine FloatComboAnim(const Platform::FrameClock& clock, BoardGetter board,
                                            Platform::Handle<Platform::Node> node,
                                            Platform::Handle<Platform::GroupFader> fader);
    static Platform::Routine FlashFade(const Platform::FrameClock& clock,
                                       Platform::Handle<Platform::Image> image);

    Platform::RoutineHost& _host;
    UiKit& _ui;
    BoardGetter _board;
    Services::CaptureFxService& _fx;
    const Services::StrikeRenderer& _strike;
    ThemeGetter _theme;
    StrikeStyleGetter _strikeStyle;
    CaptureFxGetter _captureFx;
    SpritePtr _glow;
};

} // namespace Zarvek::Client::UI
