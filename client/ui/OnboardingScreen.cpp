/*
 * Walks the player through the rules on one panel that is built once and refilled for each step.
 * Build creates the nodes and keeps handles to them; Show resets the step counter, and RenderStep
 * fills the title, text, dots and picture from the tables at that index. The forward button raises
 * the counter and renders again until the last step, where it ends in Finish just as the skip
 * button does. ApplyLayout only moves the parts, so it can run at any step, and it does nothing
 * before Build.
 */
#include "client/ui/OnboardingScreen.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "client/services/StrikeRenderer.h"
#include "client/ui/PieceSprite.h"
#include "client/ui/RectPlacement.h"
#include "client/ui/ThemeRole.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "platform/scene/Button.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/store/PreferenceStore.h"

namespace Zarvek::Client::UI {

using Platform::Alignment;
using Platform::Node;
using Platform::Vector2;

namespace {

constexpr float MaxCell = 108.0f;
// Room the picture keeps free across (the score's place) and above and below the row.
constexpr float ReservedWidth = 116.0f;
constexpr float ReservedHeight = 60.0f;
constexpr float CellGap = 8.0f;
constexpr float FrameBorder = 22.0f;
constexpr float PictureY = -10.0f;
// Moves the row left when a score stands on its right; without a score the row stays centred.
constexpr float ScoreShift = -33.0f;
// The progress dots: the current one large in Accent, the others small and faded.
constexpr float DotSize = 12.0f;
constexpr float CurrentDotSize = 22.0f;
constexpr float OtherDotAlpha = 0.4f;
// The least room each part keeps from the next: the rule text's four lines, half the tallest
// picture (the largest cells with their frame) and half the title, with a gap between.
constexpr float PartGap = 16.0f;
constexpr float TextRoom = 140.0f;
constexpr float PictureHalf = 0.5f * (MaxCell + FrameBorder);
constexpr float TitleHalf = 36.0f;

// Where the screen's elements sit in one orientation: the button row and the heights of
// the title, the picture, the text and the dots.
struct OrientationLayout {
    RectPlacement buttons;
    float titleY;
    float illusY;
    float textY;
    float dotsY;
};

// The row stretches with the panel here, 60 units narrower than it; in landscape it has a fixed
// width of 620. Both pivot on the bottom edge, which ApplyLayout relies on when it adds position
// and height to get the row's top.
constexpr OrientationLayout Portrait{
    {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {-60.0f, 72.0f}, {0.0f, 40.0f}}, 0.82f, 0.62f, 0.45f, 0.26f};
constexpr OrientationLayout Landscape{
    RectPlacement::At({0.5f, 0.0f}, {0.5f, 0.0f}, {620.0f, 72.0f}, {0.0f, 44.0f}), 0.8f, 0.575f, 0.4f, 0.22f};

// A rounded tile centred on `position` in the picture.
Platform::Image& Tile(const UiKit& ui, const char* name, Node& parent, Vector2 size, Vector2 position,
                      Platform::Color color) {
    Node& node = ui.NewRect(name, parent);
    RectPlacement::Centred(size, position).ApplyTo(node);
    auto& image = node.AddComponent<Platform::Image>();
    image.SetColor(color);
    ui.Rounded(image, false);
    return image;
}

} // namespace

// The smallest of three limits wins: the fixed maximum, the width share and the free height. In a
// 540 by 300 area five cells get (540 - 116) / 5 - 8 = 76.8, while three would get 133.3 and are
// held at 108. A count below 1 is treated as 1, so the division is always defined.
float OnboardingScreen::CellSizeFor(int cells, Vector2 area) {
    const float n = static_cast<float>(std::max(cells, 1));
    return std::min({MaxCell, (area.x - ReservedWidth) / n - CellGap, area.y - ReservedHeight});
}

OnboardingScreen::OnboardingScreen(UiKit& ui, ThemeGetter theme, const Services::SpriteSet& s,
                                   const Services::StrikeRenderer& strike, StrikeStyleGetter strikeStyle,
                                   Actions act, const ScreenPlatform& platform)
    : _ui(ui), _theme(std::move(theme)), _xS(s.X), _oS(s.O), _disc(s.Disc), _strike(strike),
      _strikeStyle(std::move(strikeStyle)), _act(std::move(act)), _platform(platform) {}

Node& OnboardingScreen::Build(Node& root) {
    const Services::Theme theme = T();
    auto& bg = _ui.Panel("Onboard", root, theme.Bg);
    Themed::Tag(bg, ThemeRole::Scrim);
    Node& panel = bg.GetNode();
    UiKit::Stretch(panel, 0.0f, 0.0f, 0.0f, 0.0f);
    _panel = panel;

    // The title and text start empty because RenderStep writes them on each step.
    auto& title = _ui.Label("OTitle", panel, "", 46, theme.Accent, Alignment::MiddleCenter, FontStyle::Bold);
    Themed::Tag(title, ThemeRole::Accent);
    RectPlacement{{0.0f, 0.76f}, {1.0f, 0.76f}, {0.5f, 0.5f}, {-48.0f, 72.0f}, {0.0f, 0.0f}}.ApplyTo(
        title.GetNode());
    _title = title;

    Node& illus = _ui.NewRect("Illus", panel);
    RectPlacement::At({0.5f, 0.61f}, {0.5f, 0.5f}, {540.0f, 300.0f}, {0.0f, 0.0f}).ApplyTo(illus);
    _illus = illus;

    auto& text = _ui.Label("OText", panel, "", 30, theme.Ink, Alignment::UpperCenter, FontStyle::Normal);
    Themed::Tag(text, ThemeRole::Ink);
    // The only label that wraps: the rule texts run over several lines.
    text.SetWrap(true);
    // The pivot is the top edge, so the text grows downwards from its anchor and ApplyLayout can
    // place it by its top.
    RectPlacement::At({0.5f, 0.47f}, {0.5f, 1.0f}, {540.0f, 170.0f}, {0.0f, 0.0f}).ApplyTo(text.GetNode());
    _text = text;

    Node& dots = _ui.NewRect("Dots", panel);
    RectPlacement::At({0.5f, 0.33f}, {0.5f, 0.5f}, {300.0f, CurrentDotSize}, {0.0f, 0.0f}).ApplyTo(dots);
    auto& dotRow = dots.AddComponent<Platform::HorizontalLayoutGroup>();
    dotRow.SetSpacing(12.0f);
    dotRow.SetChildAlignment(Alignment::MiddleCenter);
    // One dot per step, in step order: RenderStep matches a dot's child index against the current
    // step.
    for (int i = 0; i < StepCount; ++i) {
        _ui.AddIcon(dots, _disc, theme.Mut, DotSize);
    }
    _dots = dots;

    Node& buttons = _ui.NewRect("OBtns", panel);
    Portrait.buttons.ApplyTo(buttons);
    auto& row = buttons.AddComponent<Platform::HorizontalLayoutGroup>();
    row.SetSpacing(16.0f);
    row.SetPadding({30.0f, 30.0f, 0.0f, 0.0f});
    row.SetChildControlWidth(true);
    row.SetChildControlHeight(true);
    row.SetChildForceExpandWidth(true);
    row.SetChildForceExpandHeight(true);
    // Both button callbacks capture this, so the screen must still exist whenever a button can be
    // pressed.
    _ui.TextButton(
        "Пропустить", buttons, [this] { Finish(); }, false, false);
    auto& next = _ui.TextButton(
        "Далее", buttons, [this] { Advance(); }, true, false);
    // The caption is found by its node name. If no such child exists the handle stays empty and
    // RenderStep leaves the caption alone.
    if (Node* caption = next.GetNode().FindChild("Label")) {
        _nextLabel = caption->GetComponent<Platform::Label>();
    }
    _obtns = buttons;

    panel.SetActive(false);
    return panel;
}

void OnboardingScreen::Show() {
    Node* panel = _panel.Get();
    if (!panel) {
        return;
    }
    panel->SetAsLastSibling();
    _step = 0;
    // Rendered before the panel is activated, so the step left over from an earlier run does not
    // show.
    RenderStep();
    panel->SetActive(true);
    if (_act.FadeIn) {
        _act.FadeIn(*panel, FadeSeconds);
    }
}

void OnboardingScreen::Advance() {
    if (_step >= StepCount - 1) {
        Finish();
        return;
    }
    ++_step;
    RenderStep();
}

void OnboardingScreen::Finish() {
    // The seen mark is stored and saved before control goes back to the application, and the panel
    // is hidden before the callback opens whatever comes next.
    _platform.Prefs.SetInt(PrefKey, 1);
    _platform.Prefs.Save();
    if (Node* panel = _panel.Get()) {
        panel->SetActive(false);
    }
    if (_act.Finish) {
        _act.Finish();
    }
}

void OnboardingScreen::RenderStep() {
    const auto step = static_cast<std::size_t>(std::clamp(_step, 0, StepCount - 1));
    if (auto* title = _title.Get()) {
        title->SetText(std::string(ONB_TITLE[step]));
    }
    if (auto* text = _text.Get()) {
        text->SetText(std::string(ONB_TEXT[step]));
    }
    if (auto* next = _nextLabel.Get()) {
        next->SetText(static_cast<int>(step) == StepCount - 1 ? "Поехали!" : "Далее");
    }
    const Services::Theme theme = T();
    if (Node* dots = _dots.Get()) {
        for (std::size_t i = 0; i < dots->ChildCount(); ++i) {
            if (auto* dot = dots->Child(i).GetComponent<Platform::Image>()) {
                // In some palettes Accent and Mut are near neighbours: the current dot
                // is also larger and the others recede.
                const bool current = i == step;
                dot->SetColor(current ? theme.Accent : theme.Mut.WithAlpha(OtherDotAlpha));
                const float side = current ? CurrentDotSize : DotSize;
                dots->Child(i).SetSizeDelta({side, side});
            }
        }
    }
    if (Node* illus = _illus.Get()) {
        // The old picture is cleared before the new one is added. Counting down keeps the
        // remaining indices valid even if a destroyed child leaves the list at once.
        for (std::size_t i = illus->ChildCount(); i-- > 0;) {
            illus->Child(i).Destroy();
        }
        Illustration(ONB_SPEC[step], ONB_STRIKE[step], ONB_SCORE[step]);
    }
}

void OnboardingScreen::Illustration(std::string_view spec, int strikeN, std::string_view score) {
    Node* illus = _illus.Get();
    if (!illus || spec.empty()) {
        return;
    }
    const Services::Theme theme = T();
    const int n = static_cast<int>(spec.size());
    const float fn = static_cast<float>(n);
    const float d = CellSizeFor(n, illus->Size());
    // The pitch from one cell centre to the next. All positions below are relative to the centre
    // of the picture node.
    const float f = d + CellGap;
    const float g = score.empty() ? 0.0f : ScoreShift;

    // Added first so that it lies behind the tiles. The pitch counts one gap too many for the row,
    // hence the minus: five cells of 76.8 give 424 - 8 + 22 = 438 across.
    Tile(_ui, "OnbFrame", *illus, {f * fn - CellGap + FrameBorder, d + FrameBorder}, {g, PictureY},
         theme.Gap);

    std::vector<Vector2> strikePoints;
    for (int i = 0; i < n; ++i) {
        // Centres the row on g. With five cells, a pitch of 84.8 and g = -33, the centres run from
        // -202.6 to 136.6.
        const float x = g + f * (1.0f - fn) / 2.0f + f * static_cast<float>(i);
        const Vector2 centre{x, PictureY};
        Tile(_ui, "c", *illus, {d, d}, centre, i % 2 == 0 ? theme.CellA : theme.CellB);
        const char piece = spec[static_cast<std::size_t>(i)];
        if (piece == 'X' || piece == 'O') {
            Node& node = _ui.NewRect("p", *illus);
            RectPlacement::Centred({0.78f * d, 0.78f * d}, centre).ApplyTo(node);
            auto& image = node.AddComponent<Platform::Image>();
            image.SetSprite(PieceSprite::Of(piece == 'X' ? _xS : _oS, theme.Style));
            image.SetColor(piece == 'X' ? theme.X : theme.O);
            image.SetPreserveAspect(true);
        }
        if (i < strikeN) {
            strikePoints.push_back(centre);
        }
    }

    // Drawn after all tiles and pieces so that the line lies over them. The style is asked for on
    // each render, so a changed choice shows the next time; without a getter it is Dissolve. The
    // width is a fifth of the cell, but at least 8.
    if (strikeN > 1) {
        const Services::StrikeStyle style = _strikeStyle ? _strikeStyle() : Services::StrikeStyle::Dissolve;
        _strike.Render(*illus, strikePoints, std::max(0.2f * d, 8.0f), theme.Strike, style);
    }

    if (!score.empty()) {
        auto& label = _ui.Label("Sc", *illus, std::string(score), 44, theme.Strike, Alignment::MiddleCenter,
                                FontStyle::Bold);
        // Centred 48 units beyond the end of the last pitch: for the five-cell row that is -33 +
        // 212 + 48 = 227.
        RectPlacement::Centred({140.0f, 60.0f}, {g + f * fn / 2.0f + 48.0f, PictureY})
            .ApplyTo(label.GetNode());
    }
}

void OnboardingScreen::AnchorAtHeight(Node* node, float x0, float x1, float y) {
    if (node) {
        node->SetAnchors({x0, y}, {x1, y});
    }
}

void OnboardingScreen::ApplyLayout(bool landscape) {
    Node* buttons = _obtns.Get();
    if (!_panel.Get() || !buttons) {
        return;
    }
    const OrientationLayout& layout = landscape ? Landscape : Portrait;
    layout.buttons.ApplyTo(*buttons);
    // The heights are shares of the panel; on a short panel (a wide monitor) the shares
    // would run the parts into each other, so from the buttons up each part keeps at least
    // its room above the one below.
    const float h = std::max(_panel.Get()->Size().y, 1.0f);
    const float buttonsTop = layout.buttons.position.y + layout.buttons.size.y;
    // Each height builds on the one before, so the order from the bottom up matters. In landscape
    // on a panel 600 high the buttons end at 116, the dots go to 143 instead of 132, the text top
    // to 310 instead of 240, the picture to 401 instead of 345 and the title to 508 instead of
    // 480.
    const float dots = std::max(layout.dotsY * h, buttonsTop + PartGap + 0.5f * CurrentDotSize);
    const float textTop = std::max(layout.textY * h, dots + 0.5f * CurrentDotSize + PartGap + TextRoom);
    // PictureY is negative and shifts the row below the centre of its node, so subtracting it
    // raises the node by 10 to keep the frame clear of the text.
    const float illus = std::max(layout.illusY * h, textTop + PartGap + PictureHalf - PictureY);
    const float title = std::max(layout.titleY * h, illus + PictureY + PictureHalf + PartGap + TitleHalf);
    // Back from units to shares of the panel height, since anchors are fractions: 508 of 600
    // becomes about 0.847.
    AnchorAtHeight(_title.Get() ? &_title.Get()->GetNode() : nullptr, 0.0f, 1.0f, title / h);
    AnchorAtHeight(_illus.Get(), 0.5f, 0.5f, illus / h);
    AnchorAtHeight(_text.Get() ? &_text.Get()->GetNode() : nullptr, 0.5f, 0.5f, textTop / h);
    AnchorAtHeight(_dots.Get(), 0.5f, 0.5f, dots / h);
}

} // namespace Zarvek::Client::UI
