/*
 * Builds the start menu and keeps its layout and colours current: a logo block, a block of buttons
 * that start games, and two corner buttons. Build creates the nodes and stores handles to those
 * changed later; ApplyTheme, ApplyLayout and RefreshStats work through these handles and skip what
 * is missing, so calls made before Build change nothing. Taps leave through the callbacks in _act,
 * which are checked when the tap comes. Colours follow the theme by three routes: role tags,
 * ApplyTheme, and a hook in the shared reskin list for the highlighted button.
 */
#include "client/ui/MenuScreen.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "client/services/AudioManager.h"
#include "client/ui/PieceSprite.h"
#include "client/ui/PressScale.h"
#include "client/ui/RectPlacement.h"
#include "client/ui/ThemeRole.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "platform/scene/Button.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "platform/store/PreferenceStore.h"
#include "platform/text/TextEngine.h"

namespace Zarvek::Client::UI {

using Platform::Alignment;
using Platform::Color;
using Platform::Handle;
using Platform::Node;
using Platform::Vector2;
using Platform::Vector3;

namespace {

// The four fixed rows of the brand block (136, 104, 30 and 28) and three gaps of 6 take 316 of
// these 344 units. FitPortraitBrand fits the full 344, not just the text.
constexpr Vector2 BrandSize{600.0f, 344.0f};
constexpr Vector2 ActionsSize{540.0f, 300.0f};
constexpr float BrandAnchorY = 0.63f;
// Holds only until the first ApplyLayout, which works out its own height for the buttons.
constexpr float ActionsBuildY = 210.0f;
constexpr float LogoIconSize = 124.0f;
constexpr float CornerSize = 60.0f;
constexpr float CornerInset = 22.0f;
// The reference canvas turned on its side (a 16:9 window). Narrower landscape canvases, down
// to a square window's 960 units, shrink both blocks by the same factor so the buttons never
// run over the title.
constexpr float LandscapeReferenceWidth = 1280.0f;
// Air between the logo block and the buttons or the top edge in portrait.
constexpr float PortraitBrandGap = 12.0f;
// Below this the logo stops shrinking, and FitPortraitBrand lets it use up some of the gap
// instead.
constexpr float MinPortraitBrandScale = 0.6f;

// Stacks the children at the full width of the node. Height is not expanded, so rows keep the
// fixed heights given to them and spare room stays around the centred stack.
void Column(Node& node, float spacing) {
    auto& group = node.AddComponent<Platform::VerticalLayoutGroup>();
    group.SetSpacing(spacing);
    group.SetChildAlignment(Alignment::MiddleCenter);
    group.SetChildControlWidth(true);
    group.SetChildControlHeight(true);
    group.SetChildForceExpandWidth(true);
    group.SetChildForceExpandHeight(false);
}

// Sets the scale outright rather than multiplying it, so repeated layout passes and turns of the
// screen do not add up. Scaling the node carries its text and children along without changing the
// sizes inside.
void Place(Node& node, const RectPlacement& spec, float scale) {
    spec.ApplyTo(node);
    node.SetLocalScale(Vector3{scale, scale, scale});
}

// Silent when there is no audio manager.
void PlayTap() {
    if (Services::AudioManager* audio = Services::AudioManager::I()) {
        audio->Tap();
    }
}

} // namespace

MenuScreen::MenuScreen(UiKit& ui, ThemeGetter theme, const Services::SpriteSet& s,
                       std::shared_ptr<HookList> reskinHooks, Actions act, const ScreenPlatform& platform)
    : _ui(ui), _theme(std::move(theme)), _xS(s.X), _oS(s.O), _glow(s.Glow), _gear(s.Gear),
      _act(std::move(act)), _reskinHooks(std::move(reskinHooks)), _platform(platform) {
    // Tests the member, because the parameter has already been moved from. MarkRecommended uses
    // the list without a check, so a null one has to stop here.
    if (!_reskinHooks) {
        throw std::invalid_argument("MenuScreen needs the shared reskin hook list.");
    }
}

// ApplyTheme comes last because it fills in what the builders leave open, such as the glow's
// colour and whether it shows, and it needs the logo and gear handles set by then. The panel's
// size is not read here; ApplyLayout has to follow for the blocks to fit the screen.
Node& MenuScreen::Build(Node& root) {
    const Services::Theme theme = T();
    auto& bg = _ui.Panel("Menu", root, theme.Bg);
    Themed::Tag(bg, ThemeRole::Scrim);
    Node& panel = bg.GetNode();
    UiKit::Stretch(panel, 0.0f, 0.0f, 0.0f, 0.0f);
    _panel = panel;

    BuildBrand(panel);
    BuildActions(panel);
    _gearIcon = GearButton(panel);
    HelpButton(panel);
    ApplyTheme();
    return panel;
}

void MenuScreen::BuildBrand(Node& panel) {
    const Services::Theme theme = T();
    Node& brand = _ui.NewRect("Brand", panel);
    RectPlacement::At({0.5f, BrandAnchorY}, {0.5f, 0.5f}, BrandSize, {0.0f, 0.0f}).ApplyTo(brand);
    Column(brand, 6.0f);
    _brand = brand;

    Node& logo = _ui.NewRect("Logo", brand);
    UiKit::AddFixedHeight(logo, 136.0f);
    auto& row = logo.AddComponent<Platform::HorizontalLayoutGroup>();
    row.SetSpacing(12.0f);
    row.SetChildAlignment(Alignment::MiddleCenter);
    _logoX = _ui.AddIcon(logo, PieceSprite::Of(_xS, theme.Style), theme.X, LogoIconSize);
    _logoO = _ui.AddIcon(logo, PieceSprite::Of(_oS, theme.Style), theme.O, LogoIconSize);

    Node& glowNode = _ui.NewRect("LogoGlow", logo);
    // Keeps the row from giving the glow a slot beside the pieces; it is centred on the logo by
    // its own placement.
    glowNode.AddComponent<Platform::LayoutElement>().SetIgnoreLayout(true);
    RectPlacement::Centred({372.0f, 252.0f}).ApplyTo(glowNode);
    auto& glow = glowNode.AddComponent<Platform::Image>();
    glow.SetSprite(_glow);
    // The glow is decoration and larger than the row, so it must not catch taps.
    glow.SetRaycastTarget(false);
    // Behind both pieces.
    glowNode.SetAsFirstSibling();
    _logoGlow = glow;

    auto& title =
        _ui.Label("Title", brand, "zarvek", 96, theme.Accent, Alignment::MiddleCenter, FontStyle::Bold);
    // Without the display font the title stays in the label's own face with the bold style asked
    // for above.
    if (auto font = _platform.Text.LoadFont(TitleFont)) {
        // The display face is bold by design; a synthetic bold on top would smear it.
        title.SetFont(std::move(font));
        title.SetBold(false);
    }
    UiKit::AddFixedHeight(title.GetNode(), 104.0f);
    Themed::Tag(title, ThemeRole::Accent);

    auto& sub = _ui.Label("Sub", brand, "крестики-нолики на очки", 25, theme.Mut, Alignment::MiddleCenter,
                          FontStyle::Normal);
    UiKit::AddFixedHeight(sub.GetNode(), 30.0f);
    Themed::Tag(sub, ThemeRole::Mut);

    // Starts empty and gets its text from RefreshStats; the fixed height keeps the block from
    // shifting when it fills.
    auto& stats = _ui.Label("Stats", brand, "", 22, theme.Mut, Alignment::MiddleCenter, FontStyle::Normal);
    UiKit::AddFixedHeight(stats.GetNode(), 28.0f);
    Themed::Tag(stats, ThemeRole::Mut);
    _statsLabel = stats;
}

void MenuScreen::BuildActions(Node& panel) {
    const Services::Theme theme = T();
    Node& actions = _ui.NewRect("Actions", panel);
    RectPlacement::At({0.5f, 0.0f}, {0.5f, 0.0f}, ActionsSize, {0.0f, ActionsBuildY}).ApplyTo(actions);
    Column(actions, 8.0f);
    _actions = actions;

    // Makes a tap handler for one mode. The inner closure copies vsAi and diff, so it outlives
    // this local helper, but it keeps a bare this: the screen must live as long as its buttons can
    // be tapped.
    auto start = [this](bool vsAi, Core::Difficulty diff) {
        return [this, vsAi, diff] {
            if (_act.StartGame) {
                _act.StartGame(vsAi, diff);
            }
        };
    };

    auto& twoPlayers =
        _ui.TextButton("Два игрока", actions, start(false, Core::Difficulty::Easy), true, false);
    UiKit::AddFixedHeight(twoPlayers.GetNode(), 74.0f);
    _ui.AddSpacer(actions, 10.0f);
    auto& online = _ui.TextButton(
        "Игра по сети", actions,
        [this] {
            if (_act.ShowLobby) {
                _act.ShowLobby();
            }
        },
        false, false);
    UiKit::AddFixedHeight(online.GetNode(), 60.0f);
    _ui.AddSpacer(actions, 14.0f);

    auto& aiLabel =
        _ui.Label("AiLabel", actions, "Против ИИ", 24, theme.Mut, Alignment::MiddleCenter, FontStyle::Normal);
    UiKit::AddFixedHeight(aiLabel.GetNode(), 30.0f);
    Themed::Tag(aiLabel, ThemeRole::Mut);

    Node& diff = _ui.NewRect("Diff", actions);
    UiKit::AddFixedHeight(diff, 58.0f);
    auto& row = diff.AddComponent<Platform::HorizontalLayoutGroup>();
    row.SetSpacing(10.0f);
    row.SetChildAlignment(Alignment::MiddleCenter);
    row.SetChildControlWidth(true);
    row.SetChildControlHeight(true);
    row.SetChildForceExpandWidth(true);
    row.SetChildForceExpandHeight(true);
    _ui.TextButton("Лёгкий", diff, start(true, Core::Difficulty::Easy), false, false);
    MarkRecommended(_ui.TextButton("Средний", diff, start(true, Core::Difficulty::Medium), false, false));
    _ui.TextButton("Сложный", diff, start(true, Core::Difficulty::Hard), false, false);
}

// Gives one difficulty button an accent rim and a fill 30% of the way from Surface2 to Accent: a
// channel going from 0.2 to 0.8 becomes 0.38.
void MenuScreen::MarkRecommended(Platform::Button& button) {
    Node& node = button.GetNode();
    // The kit's rim has the same offsets and, added first, lies above any later outline:
    // the highlight takes its place instead of hiding under it.
    std::vector<Platform::Outline*> kitRims;
    // Collected before the new outline is added; afterwards the list would hold that one too and
    // the loop would switch it off.
    node.GetComponents(kitRims);
    for (Platform::Outline* kitRim : kitRims) {
        kitRim->SetEnabled(false);
    }
    auto& rim = node.AddComponent<Platform::Outline>();
    rim.SetUseGraphicAlpha(false);
    rim.SetEffectDistance({2.0f, 2.0f});
    // Registered after the kit's own repaint of this button, so on every theme change it
    // runs later and the highlight survives, hover and press tints included.
    auto paint = [theme = _theme, fill = Handle<Platform::Image>(node.GetComponent<Platform::Image>()),
                  outline = Handle<Platform::Outline>(&rim), control = Handle<Platform::Button>(&button)] {
        const Services::Theme t = theme();
        const Color highlight = Color::LerpUnclamped(t.Surface2, t.Accent, 0.3f);
        if (auto* image = fill.Get()) {
            image->SetColor(highlight);
        }
        if (auto* o = outline.Get()) {
            o->SetEffectColor(t.Accent.WithAlpha(0.95f));
        }
        if (auto* b = control.Get()) {
            UiKit::SetSecondaryTints(*b, highlight);
        }
    };
    // Paints once now, since the hook runs only on later theme changes. The closure holds a copy
    // of the theme getter and handles rather than this, so parts that are gone are skipped.
    paint();
    _reskinHooks->Add(std::move(paint), Handle<Platform::SceneObject>(&node));
}

// anchorX serves as both anchor and pivot, so x is the distance from the panel's side to the
// button's near edge. It must point inwards: with 1 and -22 the button covers 22 to 82 units from
// the right edge.
Platform::Button& MenuScreen::CornerButton(const char* name, Node& parent, float anchorX, float x) {
    Node& node = _ui.NewRect(name, parent);
    RectPlacement::At({anchorX, 1.0f}, {anchorX, 1.0f}, {CornerSize, CornerSize}, {x, -CornerInset})
        .ApplyTo(node);
    auto& image = node.AddComponent<Platform::Image>();
    image.SetColor(T().Surface2);
    _ui.Rounded(image, true);
    Themed::Tag(image, ThemeRole::Surface2);
    auto& button = node.AddComponent<Platform::Button>();
    button.SetTargetGraphic(&image);
    node.AddComponent<PressScale>(_platform.Host);
    return button;
}

// Returns the icon so Build can keep it for ApplyTheme; it carries no role tag, so that is where
// its colour is renewed.
Platform::Image& MenuScreen::GearButton(Node& parent) {
    auto& button = CornerButton("Gear", parent, 1.0f, -CornerInset);
    // The gear opens a screen at once; it makes no tap sound of its own.
    button.OnClick().Add([this] {
        if (_act.ShowSettings) {
            _act.ShowSettings();
        }
    });
    Node& iconNode = _ui.NewRect("GearIcon", button.GetNode());
    RectPlacement::Centred({38.0f, 38.0f}).ApplyTo(iconNode);
    auto& icon = iconNode.AddComponent<Platform::Image>();
    icon.SetSprite(_gear);
    icon.SetColor(T().Mut);
    icon.SetPreserveAspect(true);
    // Lets taps on the icon reach the button's own image.
    icon.SetRaycastTarget(false);
    return icon;
}

void MenuScreen::HelpButton(Node& parent) {
    auto& button = CornerButton("Help", parent, 0.0f, CornerInset);
    button.OnClick().Add([this] {
        PlayTap();
        if (_act.ShowOnboarding) {
            _act.ShowOnboarding();
        }
    });
    auto& mark =
        _ui.Label("q", button.GetNode(), "?", 38, T().Accent, Alignment::MiddleCenter, FontStyle::Bold);
    UiKit::Stretch(mark.GetNode(), 0.0f, 0.0f, 0.0f, 4.0f);
    Themed::Tag(mark, ThemeRole::Accent);
}

// Repaints the parts that carry no role tag. The pieces need more than a colour, as their sprite
// depends on the theme's style, and the glow shows only in dark themes.
void MenuScreen::ApplyTheme() {
    const Services::Theme t = T();
    if (auto* x = _logoX.Get()) {
        x->SetSprite(PieceSprite::Of(_xS, t.Style));
        x->SetColor(t.X);
    }
    if (auto* o = _logoO.Get()) {
        o->SetSprite(PieceSprite::Of(_oS, t.Style));
        o->SetColor(t.O);
    }
    if (auto* glow = _logoGlow.Get()) {
        glow->SetEnabled(t.IsDark());
        glow->SetColor(t.Accent.WithAlpha(0.3f));
    }
    if (auto* gear = _gearIcon.Get()) {
        gear->SetColor(t.Mut);
    }
}

void MenuScreen::ApplyLayout(bool landscape) {
    Node* panel = _panel.Get();
    Node* brand = _brand.Get();
    Node* actions = _actions.Get();
    if (!panel || !brand || !actions) {
        return;
    }
    const Vector2 size = panel->Size();
    if (landscape) {
        // A 960-unit panel gives 0.75, so the logo is scaled by 0.9 and the buttons by 0.81.
        const float fit = LandscapeFit(size.x);
        Place(*brand, RectPlacement::At({0.31f, 0.5f}, {0.5f, 0.5f}, {500.0f, 320.0f}, {0.0f, -14.0f}),
              1.2f * fit);
        Place(*actions, RectPlacement::At({0.69f, 0.5f}, {0.5f, 0.5f}, {500.0f, 300.0f}, {0.0f, 0.0f}),
              1.08f * fit);
        return;
    }
    // Taller screens (aspect 1.4 up to 2.0) get a larger logo, a little lower, and higher buttons.
    const float a = std::clamp((size.y / std::max(size.x, 1.0f) - 1.4f) / 0.6f, 0.0f, 1.0f);
    // A 720 by 1280 panel has a of about 0.63, which puts the buttons' lower edge near 226; the
    // range is 206 to 238.
    const float actionsY = 206.0f + 32.0f * a;
    // The last argument is the top edge of the buttons. It holds because they are pivoted at the
    // bottom and placed at scale 1 below; change either and this sum must change too.
    const PortraitBrand fit =
        FitPortraitBrand(size.y, BrandAnchorY - 0.03f * a, 1.0f + 0.1f * a, actionsY + ActionsSize.y);
    Place(*brand, RectPlacement::At({0.5f, fit.anchorY}, {0.5f, 0.5f}, BrandSize, {0.0f, 0.0f}), fit.scale);
    Place(*actions, RectPlacement::At({0.5f, 0.0f}, {0.5f, 0.0f}, ActionsSize, {0.0f, actionsY}), 1.0f);
}

// Returns the logo's anchor and scale for the strip between the buttons and the top edge. With
// height 800, scale 1 and actionsTop 506, the strip runs from 518 to 788: its 270 units give a
// scale of 0.785 and a centre at 653.
MenuScreen::PortraitBrand MenuScreen::FitPortraitBrand(float height, float anchorY, float scale,
                                                       float actionsTop) {
    // Short portrait canvases (a window barely taller than wide) have no room for the logo at
    // its usual height above the buttons: it keeps clear of them, moving up and, where even
    // that is not enough, shrinking.
    const float low = actionsTop + PortraitBrandGap;
    const float high = height - PortraitBrandGap;
    const float room = high - low;
    const float k = std::max(std::min(scale, room / BrandSize.y), MinPortraitBrandScale);
    const float half = 0.5f * BrandSize.y * k;
    float centre = anchorY * height;
    // At the minimum scale the logo can be taller than the strip. The clamp bounds would then
    // cross, which std::clamp does not allow, so the logo is centred and sticks out equally at
    // both ends. At height 720 with actionsTop 506 it is 206.4 tall in a 190-unit strip, so 8.2 of
    // each 12-unit gap is used.
    centre = low + half <= high - half ? std::clamp(centre, low + half, high - half) : 0.5f * (low + high);
    // A panel with no height yet gets its anchor back unchanged instead of a division by zero.
    return {height > 0.0f ? centre / height : anchorY, k};
}

// Capped at 1, so panels wider than the reference do not enlarge the blocks.
float MenuScreen::LandscapeFit(float panelWidth) {
    return std::clamp(panelWidth / LandscapeReferenceWidth, 0.0f, 1.0f);
}

// Reads the stored wins anew on each call, counting a missing entry as 0. The label does not
// follow the store, so this must be called again after a win is saved.
void MenuScreen::RefreshStats() {
    Platform::Label* label = _statsLabel.Get();
    if (!label) {
        return;
    }
    const int winsX = _platform.Prefs.GetInt(KWinsX, 0);
    const int winsO = _platform.Prefs.GetInt(KWinsO, 0);
    label->SetText("Побед:  × " + std::to_string(winsX) + "  ·  ○ " + std::to_string(winsO));
}

} // namespace Zarvek::Client::UI
