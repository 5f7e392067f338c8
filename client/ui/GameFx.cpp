/*
 * Draws short-lived effects over the board: strokes, floating numbers, tints and particle bursts.
 * Calls that draw on the board fetch the overlay or canvas through the board getter, build nodes
 * or hand the drawing to the strike renderer or particle service, and start static routines on the
 * host. Those routines hold no pointer to this object: they take the clock by reference and the
 * nodes as handles, and they stop once what they animate is gone. So ClearTransient can destroy
 * nodes at any moment without knowing which routines still run. A floating number has two routines
 * at once, which works because Punch writes its scale and the rise its position and alpha.
 */
#include "client/ui/GameFx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "client/services/CaptureFxService.h"
#include "client/ui/BoardView.h"
#include "client/ui/UiKit.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/time/FrameClock.h"
#include "platform/time/RoutineHost.h"
#include "platform/time/RoutineScheduler.h"

namespace Zarvek::Client::UI {

using Platform::Color;
using Platform::GroupFader;
using Platform::Handle;
using Platform::Image;
using Platform::Node;
using Platform::Vector2;
using Platform::Vector3;
using Services::CaptureFx;

namespace {

constexpr Vector2 Centre{0.5f, 0.5f};
constexpr float Pi = std::numbers::pi_v<float>;

// Bounds a routine's progress, since the last step may overshoot: 0.25 s gone of a 0.24 s flash
// gives 1.04, which must count as 1.
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// With both anchors on the parent's middle, the position is measured from there and the size is
// the node's real size, not a difference from the parent's.
void Centred(Node& node, Vector2 position, Vector2 size) {
    node.SetAnchors(Centre, Centre);
    node.SetPivot(Centre);
    node.SetAnchoredPosition(position);
    node.SetSizeDelta(size);
}

// The anchors are fractions of the parent, and the offsets then move the lower left and upper
// right corners. A negative offsetMin with a positive offsetMax makes the node larger than its
// span.
void Spanning(Node& node, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin, Vector2 offsetMax) {
    node.SetAnchors(anchorMin, anchorMax);
    node.SetOffsetMin(offsetMin);
    node.SetOffsetMax(offsetMax);
}

std::string Plus(int n) {
    return "+" + std::to_string(n);
}

} // namespace

// The theme and strike style getters are called without a check, so both must be bound. An empty
// board getter counts as having no board, and an empty capture getter as FullJuice.
GameFx::GameFx(Platform::RoutineHost& host, UiKit& ui, BoardGetter board, Services::CaptureFxService& fx,
               const Services::StrikeRenderer& strike, ThemeGetter theme, StrikeStyleGetter strikeStyle,
               CaptureFxGetter captureFx, SpritePtr glow)
    : _host(host), _ui(ui), _board(std::move(board)), _fx(fx), _strike(strike), _theme(std::move(theme)),
      _strikeStyle(std::move(strikeStyle)), _captureFx(std::move(captureFx)), _glow(std::move(glow)) {}

// Section: geometry.

Node* GameFx::Overlay() const {
    // The getter is asked on each call and the pointer is not kept, so a board view that comes or
    // goes later is noticed. Null makes the callers skip their drawing.
    BoardView* board = B();
    return board ? board->Overlay() : nullptr;
}

Vector2 GameFx::CellCenter(Core::Pos p) const {
    BoardView* board = B();
    return board ? board->CellCenter(p) : Vector2{};
}

float GameFx::Cell() const {
    BoardView* board = B();
    return board ? board->Cell() : 0.0f;
}

float GameFx::Content() const {
    BoardView* board = B();
    return board ? board->Content() : 0.0f;
}

// Routines keep this reference across frames, so the host and its scheduler must stay alive while
// an effect runs.
const Platform::FrameClock& GameFx::Clock() const {
    return _host.Scheduler().Clock();
}

// Section: strikes.

Node* GameFx::DrawStrike(std::span<const Core::Pos> cells, float thick, Bag* bag, std::optional<Color> col) {
    Node* overlay = Overlay();
    if (!overlay) {
        return nullptr;
    }
    std::vector<Vector2> points;
    points.reserve(cells.size());
    for (const Core::Pos& cell : cells) {
        points.push_back(CellCenter(cell));
    }
    const Color colour = col ? *col : T().Strike;
    return _strike.Render(*overlay, points, thick, colour, _strikeStyle(), bag);
}

// Takes what DrawStrike returned, so a null line is an ordinary case. A node without an Image of
// its own has nothing to tint and stays as drawn.
void GameFx::FlashLine(Node* line, Color baseCol) {
    if (!line) {
        return;
    }
    Image* image = line->GetComponent<Image>();
    if (!image) {
        return;
    }
    _host.Start(FlashLineCo(Clock(), *image, baseCol));
}

// Static, so the routine needs no GameFx; the handle and colour are copied into its frame and
// survive the caller.
Platform::Routine GameFx::FlashLineCo(const Platform::FrameClock& clock, Handle<Image> image, Color baseCol) {
    Node& node = image->GetNode();
    const Handle<Node> rect(node);
    const Vector2 full = node.SizeDelta();
    const float w = full.x;
    const float h = full.y;
    // The line starts 1 wide and 1.65 times too thick, then both sizes run to their real values. A
    // line of 301 by 20 starts at 1 by 33 and is 151 by 26.5 halfway.
    const float startH = 1.65f * h;
    node.SetSizeDelta({1.0f, startH});

    float t = 0.0f;
    while (t < LineFlashDur && image) {
        t += clock.DeltaTime();
        const float k = Clamp01(t / LineFlashDur);
        image->SetColor(Color::LerpUnclamped(Color::White(), baseCol, k));
        rect->SetSizeDelta({1.0f + (w - 1.0f) * k, startH + (h - startH) * k});
        co_await Platform::NextFrame();
    }
    // Restores the exact size and leaves the line resting at alpha 0.9. If the image went away
    // during a wait, nothing is touched.
    if (image) {
        image->SetColor(baseCol.WithAlpha(0.9f));
        rect->SetSizeDelta({w, h});
    }
}

// Section: punches and floats.

void GameFx::Punch(Node* rt, float dur, float peak) {
    if (!rt) {
        return;
    }
    _host.Start(PunchCo(Clock(), *rt, dur, peak));
}

// The scale follows half a sine wave: with a peak of 1.25 it is 1 at the start, 1.25 at half of
// dur and 1 again at the end.
Platform::Routine GameFx::PunchCo(const Platform::FrameClock& clock, Handle<Node> node, float dur,
                                  float peak) {
    float t = 0.0f;
    while (node) {
        // Tested before the step, so the scale ends at exactly 1 and not at the sine's last value.
        // A dur of zero goes straight there.
        if (t >= dur) {
            node->SetLocalScale(Vector3::One());
            co_return;
        }
        t += clock.DeltaTime();
        const float k = Clamp01(t / dur);
        const float s = 1.0f + (peak - 1.0f) * std::sin(k * Pi);
        node->SetLocalScale({s, s, 1.0f});
        co_await Platform::NextFrame();
    }
}

Node& GameFx::NewFloat(const char* name, Node& parent, Vector2 position, Vector2 size) {
    Node& node = _ui.NewRect(name, parent);
    Centred(node, position, size);
    // FloatScore and FloatCombo fetch this fader back and dereference it unchecked, so it must be
    // added here.
    node.AddComponent<GroupFader>();
    return node;
}

void GameFx::AddBloom(Node& parent, Vector2 spread, float alpha) {
    Node& bloom = _ui.NewRect("Bloom", parent);
    // Reaches past the parent by the spread on each side: 26 by 20 around a node of 220 by 110
    // gives a glow of 272 by 150. It has to be added before the label so that the text lies over
    // it.
    Spanning(bloom, {0.0f, 0.0f}, {1.0f, 1.0f}, -spread, spread);
    auto& image = bloom.AddComponent<Image>();
    image.SetSprite(_glow);
    image.SetRaycastTarget(false);
    image.SetColor({0.0f, 0.0f, 0.0f, alpha});
}

Platform::Label& GameFx::OutlinedLabel(Node& parent, const char* name, const std::string& text, int size,
                                       Color color, Platform::Alignment anchor, Vector2 outline,
                                       float outlineAlpha) {
    auto& label = _ui.Label(name, parent, text, size, color, anchor, FontStyle::Bold);
    auto& rim = label.GetNode().AddComponent<Platform::Outline>();
    rim.SetEffectColor({0.0f, 0.0f, 0.0f, outlineAlpha});
    rim.SetEffectDistance(outline);
    return label;
}

void GameFx::FloatChipDelta(Node* chip, int delta, Color col) {
    if (!chip || delta <= 0) {
        return;
    }
    // It rises from the chip's upper edge just left of the score digits, so it never covers
    // them, and low enough that its rise stays on a canvas whose chips sit near the top.
    float digits = 0.0f;
    // "Score" is the child name GameScreen::BuildChip gives the label. Without it the width counts
    // as 0 and the number stands at the chip's right end.
    if (Node* score = chip->FindChild("Score")) {
        if (auto* scoreLabel = score->GetComponent<Platform::Label>()) {
            digits = scoreLabel->PreferredWidth();
        }
    }
    Node& node = _ui.NewRect("ScoreDelta", *chip);
    node.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    node.SetPivot({1.0f, 1.0f});
    // The node hangs by its top right corner. With digits 55 wide its right edge stands 18 + 55 +
    // 10 = 83 left of the chip's, so a longer score pushes it further left.
    node.SetAnchoredPosition({-(ChipScoreInset + digits + ChipDeltaGap), ChipDeltaTop});
    node.SetSizeDelta({96.0f, 46.0f});
    auto& fader = node.AddComponent<GroupFader>();

    auto& label = OutlinedLabel(node, "Delta", Plus(delta), 34, col, Platform::Alignment::MiddleRight,
                                {2.0f, -2.0f}, 0.9f);
    UiKit::Stretch(label.GetNode(), 0.0f, 0.0f, 0.0f, 0.0f);

    _host.Start(ChipDeltaAnim(Clock(), node, fader));
}

// Rises 30 units over ChipDeltaDur while swelling by up to 12 percent. It stays opaque for the
// first 35 percent of the time, then fades evenly: at t = 0.675 the alpha is 0.5.
Platform::Routine GameFx::ChipDeltaAnim(const Platform::FrameClock& clock, Handle<Node> node,
                                        Handle<GroupFader> fader) {
    if (!node) {
        co_return;
    }
    const Vector2 start = node->AnchoredPosition();
    float t = 0.0f;
    while (node) {
        t += clock.DeltaTime() / ChipDeltaDur;
        node->SetAnchoredPosition(start + Vector2{0.0f, 30.0f * t});
        const float s = 1.0f + 0.12f * std::sin(Clamp01(t) * Pi);
        node->SetLocalScale({s, s, s});
        if (fader) {
            fader->SetAlpha(1.0f - Clamp01((t - 0.35f) / 0.65f));
        }
        co_await Platform::NextFrame();
        // Checked after the wait, so the last step is shown for a frame. The node may have been
        // destroyed during that wait, hence the second look at the handle.
        if (t >= 1.0f) {
            if (node) {
                node->Destroy();
            }
            co_return;
        }
    }
}

void GameFx::FloatScore(const Core::CaptureResolution& res, int mult) {
    FloatScore(res.Crossed(), mult * res.Score());
}

void GameFx::FloatScore(std::span<const Core::Pos> crossed, int points) {
    Node* overlay = Overlay();
    if (!overlay || crossed.empty()) {
        return;
    }
    // Only the two end cells give the direction and the middle, which is why crossed must be in
    // line order.
    const Vector2 a = CellCenter(crossed.front());
    const Vector2 b = CellCenter(crossed.back());
    const Vector2 d = b - a;
    Vector2 n{0.0f, 1.0f};
    // Ends less than one unit apart, as with a single cell, give no direction; the number then
    // goes straight up and nothing is divided by a length near zero. Otherwise n is the unit
    // normal: d = (300, 0) gives (0, 1).
    if (d.x * d.x + d.y * d.y >= 1.0f) {
        n = Vector2{-d.y, d.x} / d.Length();
    }
    // Keeps the number on the upper side of the line whichever way its cells run.
    if (n.y < 0.0f) {
        n = -n;
    }

    const Vector2 mid = (a + b) / 2.0f;
    const Vector2 side = n * (FloatOffset * Cell());
    Node& node = NewFloat("Float", *overlay, mid + side, {220.0f, 110.0f});
    AddBloom(node, {26.0f, 20.0f}, 0.66f);
    auto& label = OutlinedLabel(node, "Num", Plus(points), 70, Color::White(),
                                Platform::Alignment::MiddleCenter, {3.0f, -3.0f}, 0.92f);
    UiKit::Stretch(label.GetNode(), 0.0f, 0.0f, 0.0f, 0.0f);
    // A line along the board's edge would push the number off the screen: it takes the
    // line's other side then, and is held inside the canvas through its punch and rise.
    const Vector2 half = Vector2{label.PreferredWidth(), label.PreferredHeight()} * (0.5f * FloatPunchPeak) +
                         Vector2{FloatMargin, FloatMargin};
    // The half size comes from the text, not from the node's 220 by 110. A label of 100 by 70
    // gives (62.5 + 6, 43.75 + 6) = (68.5, 49.75), so it fits even at the punch's peak.
    Vector2 place = mid + side;
    if (!FitsCanvas(*overlay, place, half)) {
        place = mid - side;
    }
    node.SetAnchoredPosition(KeepOnCanvas(*overlay, place, half));

    Punch(&node, 0.26f, FloatPunchPeak);
    _host.Start(FloatComboAnim(Clock(), _board, node, *node.GetComponent<GroupFader>()));
}

Platform::Rect GameFx::FloatRoom(const Node& overlay, Vector2 half) const {
    // The canvas in the overlay's coordinates (origin at its centre), less the number's
    // half size on each side and its rise at the top.
    const Node* canvas = B() ? B()->Canvas() : nullptr;
    // Corners 0 and 2 are opposite, so their mean is the overlay's centre. The sums below take the
    // canvas's lower left corner as the world origin and world units as canvas units.
    const auto corners = overlay.GetWorldCorners();
    const Vector2 centre = (corners[0] + corners[2]) / 2.0f;
    const Vector2 size = canvas ? canvas->Size() : Vector2{};
    const float rise = FloatRise * Cell();
    // On a canvas 1000 wide with the overlay centred at 500, a half width of 68.5 gives x from
    // -431.5 to 431.5. The rise is taken off the top only, because the number moves only upwards.
    return {half.x - centre.x, half.y - centre.y, size.x - 2.0f * half.x, size.y - 2.0f * half.y - rise};
}

bool GameFx::FitsCanvas(const Node& overlay, Vector2 place, Vector2 half) const {
    const Platform::Rect room = FloatRoom(overlay, half);
    return place.x >= room.x && place.x <= room.XMax() && place.y >= room.y && place.y <= room.YMax();
}

Vector2 GameFx::KeepOnCanvas(const Node& overlay, Vector2 place, Vector2 half) const {
    const Platform::Rect room = FloatRoom(overlay, half);
    // A number too big for the canvas, or no canvas at all, leaves no room. std::clamp requires
    // its low bound not to exceed the high one, so the place is returned as it is.
    if (room.width <= 0.0f || room.height <= 0.0f) {
        return place;
    }
    return {std::clamp(place.x, room.x, room.XMax()), std::clamp(place.y, room.y, room.YMax())};
}

void GameFx::FloatCombo(int total) {
    Node* overlay = Overlay();
    if (!overlay) {
        return;
    }
    Node& node = NewFloat("Combo", *overlay, {0.0f, ComboY(Content())}, {440.0f, 210.0f});
    AddBloom(node, {90.0f, 64.0f}, 0.72f);

    auto& tag = OutlinedLabel(node, "Tag", "КОМБО ×2", 46, T().Accent, Platform::Alignment::MiddleCenter,
                              {2.0f, -2.0f}, 0.95f);
    // The tag takes the upper 45 percent of the banner and the total the lower 55: 94.5 and 115.5
    // of its 210.
    Spanning(tag.GetNode(), {0.0f, 0.55f}, {1.0f, 1.0f}, {}, {});
    auto& num = OutlinedLabel(node, "Num", Plus(total), 104, Color::White(),
                              Platform::Alignment::MiddleCenter, {3.0f, -3.0f}, 0.95f);
    Spanning(num.GetNode(), {0.0f, 0.0f}, {1.0f, 0.55f}, {}, {});

    Punch(&node, 0.34f, 1.16f);
    _host.Start(FloatComboAnim(Clock(), _board, node, *node.GetComponent<GroupFader>()));
}

// Serves both the strike's number and the combo banner. It owns a copy of the board getter, so it
// can ask for the cell size without reaching into GameFx.
Platform::Routine GameFx::FloatComboAnim(const Platform::FrameClock& clock, BoardGetter board,
                                         Handle<Node> node, Handle<GroupFader> fader) {
    if (!node) {
        co_return;
    }
    const Vector2 start = node->AnchoredPosition();
    float t = 0.0f;
    while (node) {
        t += clock.DeltaTime() / RiseDur;
        // The cell is read each step: the board may be laid out again mid-rise.
        BoardView* view = board ? board() : nullptr;
        const float cell = view ? view->Cell() : 0.0f;
        node->SetAnchoredPosition(start + Vector2{0.0f, t * cell * FloatRise});
        if (fader) {
            // Opaque for the first 42 percent of RiseDur, then an even fade to 0: at t = 0.71 the
            // alpha is 0.5.
            fader->SetAlpha(1.0f - Clamp01((t - 0.42f) / 0.58f));
        }
        co_await Platform::NextFrame();
        if (t >= 1.0f) {
            if (node) {
                node->Destroy();
            }
            co_return;
        }
    }
}

// Section: capture effects.

GameFx::ShakeSpec GameFx::CaptureShake(CaptureFx effect, int cells) {
    // Grows with the line and stops at 20 from eight cells on. Three cells give 10, so Sparkle
    // shakes by 4 and FullJuice by 13; eight give 20, where FullJuice's 26 is held to 24.
    const float amp = std::min(2.0f * static_cast<float>(cells) + 4.0f, 20.0f);
    switch (effect) {
    case CaptureFx::Sparkle:
        return {0.4f * amp, 0.18f};
    case CaptureFx::Bubbles:
        return {0.5f * amp, 0.2f};
    case CaptureFx::SparksWave:
        return {amp, 0.24f};
    case CaptureFx::PixelDissolve:
        return {0.5f * amp, 0.2f};
    case CaptureFx::FullJuice:
    default:
        return {std::min(1.3f * amp, 24.0f), 0.3f};
    }
}

void GameFx::PlayCapture(std::span<const Core::Pos> cells, const Core::Board& board) {
    const Color col = T().Strike;
    const CaptureFx effect = _captureFx ? _captureFx() : CaptureFx::FullJuice;
    switch (effect) {
    case CaptureFx::Sparkle:
        Sparkle(cells, col);
        break;
    case CaptureFx::Bubbles:
        Bubbles(cells, col);
        break;
    case CaptureFx::SparksWave:
        Burst(cells, col);
        break;
    case CaptureFx::PixelDissolve:
        PixelDissolve(cells, board);
        break;
    case CaptureFx::FullJuice:
    default:
        Flash(col);
        Burst(cells, col);
        break;
    }
    if (BoardView* view = B()) {
        const ShakeSpec shake = CaptureShake(effect, static_cast<int>(cells.size()));
        view->Shake(&_host, shake.amp, shake.dur);
    }
}

void GameFx::Burst(std::span<const Core::Pos> cells, Color col) {
    Node* overlay = Overlay();
    // The empty check protects front() and back() below, which are undefined on an empty span.
    if (!overlay || cells.empty()) {
        return;
    }
    const Vector2 mid = (CellCenter(cells.front()) + CellCenter(cells.back())) / 2.0f;
    _fx.Shockwave(*overlay, mid, col, Cell(), static_cast<int>(cells.size()));
    for (const Core::Pos& cell : cells) {
        _fx.SparksAt(*overlay, CellCenter(cell), col, SparksPerCell);
    }
}

void GameFx::Sparkle(std::span<const Core::Pos> cells, Color col) {
    Node* overlay = Overlay();
    if (!overlay) {
        return;
    }
    for (const Core::Pos& cell : cells) {
        _fx.Sparkles(*overlay, CellCenter(cell), Cell(), col);
    }
}

void GameFx::Bubbles(std::span<const Core::Pos> cells, Color col) {
    Node* overlay = Overlay();
    if (!overlay) {
        return;
    }
    for (const Core::Pos& cell : cells) {
        _fx.Bubble(*overlay, CellCenter(cell), Cell(), col);
    }
}

void GameFx::PixelDissolve(std::span<const Core::Pos> cells, const Core::Board& board) {
    Node* overlay = Overlay();
    if (!overlay) {
        return;
    }
    const Services::Theme theme = T();
    for (const Core::Pos& cell : cells) {
        // The colours come from the board passed in, so it must still hold the stones that are to
        // be shown dissolving.
        _fx.Pixels(*overlay, CellCenter(cell), theme.StoneColor(board[cell]), PixelsPerCell);
    }
}

// Section: screen flash and clearing.

void GameFx::Flash(Color col) {
    BoardView* view = B();
    Node* canvas = view ? view->Canvas() : nullptr;
    if (!canvas) {
        return;
    }
    // ClearTransient finds this node by the name "Flash", so the two must change together.
    Node& node = _ui.NewRect("Flash", *canvas);
    UiKit::Stretch(node, 0.0f, 0.0f, 0.0f, 0.0f);
    auto& image = node.AddComponent<Image>();
    image.SetRaycastTarget(false);
    image.SetColor(col.WithAlpha(ScreenFlashAlpha));
    _host.Start(FlashFade(Clock(), image));
}

Platform::Routine GameFx::FlashFade(const Platform::FrameClock& clock, Handle<Image> image) {
    // Held apart from the image, so the node is still destroyed at the end if only the image has
    // gone.
    const Handle<Node> node(image ? &image->GetNode() : nullptr);
    const Color base = image ? image->GetColor() : Color{};
    float t = 0.0f;
    while (t < ScreenFlashDur && image) {
        t += clock.DeltaTime();
        image->SetColor(base.WithAlpha(base.a * (1.0f - t / ScreenFlashDur)));
        co_await Platform::NextFrame();
    }
    if (node) {
        node->Destroy();
    }
}

void GameFx::ClearTransient() {
    BoardView* view = B();
    if (!view) {
        return;
    }
    // Flash nodes hang under the canvas, not the overlay, so they need the search below.
    view->ClearOverlay();
    if (Node* canvas = view->Canvas()) {
        // Runs from the last child to the first, so destroying one does not shift the indexes
        // still to be visited.
        for (std::size_t i = canvas->ChildCount(); i-- > 0;) {
            Node& child = canvas->Child(i);
            if (child.Name() == "Flash") {
                child.Destroy();
            }
        }
    }
    view->ResetFrame();
}

} // namespace Zarvek::Client::UI
