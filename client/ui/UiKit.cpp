/*
 * Builds the shared widgets out of scene nodes and keeps their colours in step with the theme. The
 * themed parts are painted by small closures registered in the reskin list, or for drop shadows in
 * the shadow list; each closure holds its own copy of the theme getter and weak handles, and
 * fetches the palette afresh when it runs. TextButton builds a common body first and then applies
 * one of three looks that adjust it. Panel, Label and AddIcon register nothing, so their colour
 * stays as given until a caller repaints it.
 */
#include "client/ui/UiKit.h"

#include <stdexcept>
#include <utility>

#include "client/services/AudioManager.h"
#include "client/services/SpriteSet.h"
#include "client/ui/PressScale.h"
#include "client/ui/Themed.h"
#include "platform/scene/Button.h"
#include "platform/scene/ColorTints.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/scene/Shadow.h"
#include "platform/scene/Slider.h"

namespace Zarvek::Client::UI {

using Platform::Color;
using Platform::Handle;
using Platform::Node;
using Platform::SceneObject;
using Platform::Vector2;
using Services::Theme;

namespace {

// Rounded panels: alpha and downward offset of the shadow on the darkest and on a light
// background.
constexpr float RoundedShadowAlphaDark = 0.5f;
constexpr float RoundedShadowAlphaLight = 0.24f;
constexpr float RoundedShadowDropDark = -5.0f;
constexpr float RoundedShadowDropLight = -3.0f;

constexpr int ButtonFontSize = 30;
constexpr Vector2 TertiaryRim{1.5f, -1.5f};
constexpr Vector2 SecondaryRim{2.0f, -2.0f};

constexpr float SliderFreeHeight = 20.0f;
constexpr float SliderBarHeight = 12.0f;
// On a 300-unit slider the fill area is 280 wide and the handle area 270. Halfway, the fill ends
// at 10 + 140 = 150 and the handle's centre is at 15 + 135 = 150. At the far end they are at 290
// and 285, so the fill's tip stays within the handle, which reaches 16 to each side.
constexpr float SliderFillInset = 10.0f;
constexpr float SliderHandleInset = 15.0f;
constexpr float SliderHandleWidth = 32.0f;

// The first click listener of every kit button. The audio manager may not exist (tests,
// a start-up that failed to open it); then the tap is silent.
void PlayTap() {
    // Looked up on each tap instead of being stored, so a button built before the manager exists
    // can still find it later.
    if (Services::AudioManager* audio = Services::AudioManager::I()) {
        audio->Tap();
    }
}

// Each channel, alpha included, moved k of the way towards 1.
Color TowardsOne(Color c, float k) {
    return Color::LerpUnclamped(c, Color::White(), k);
}

// Hovered and pressed, the button shows these colours instead of its fill.
void SetTints(Platform::Button& button, Color fill, Color highlighted, Color pressed) {
    Platform::ColorTints tints = button.Colors();
    tints.highlighted = UiKit::TintTowards(fill, highlighted);
    tints.pressed = UiKit::TintTowards(fill, pressed);
    // White multiplies each channel by 1, so a selected button shows its plain fill.
    tints.selected = Color::White();
    button.SetColors(tints);
}

Handle<SceneObject> OwnerOf(Platform::Component& component) {
    return Handle<SceneObject>(&component.GetNode());
}

} // namespace

UiKit::UiKit(const Services::SpriteSet& sprites, ThemeGetter theme, std::shared_ptr<HookList> reskinHooks,
             std::shared_ptr<HookList> shadowHooks, Platform::RoutineHost& host)
    : _font(sprites.Font), _theme(std::move(theme)), _round(sprites.Round), _bar(sprites.Bar),
      _disc(sprites.Disc), _reskinHooks(std::move(reskinHooks)), _shadowHooks(std::move(shadowHooks)),
      _host(host) {
    // These checks read the members because the parameters have been moved from. Without this one,
    // an empty getter would fail only when a builder or a hook first calls it.
    if (!_theme) {
        throw std::invalid_argument("UiKit needs a theme getter.");
    }
    if (!_reskinHooks || !_shadowHooks) {
        throw std::invalid_argument("UiKit needs the shared reskin and shadow hook lists.");
    }
}

// Section: plain nodes.

Node& UiKit::NewRect(const std::string& name, Node& parent) const {
    return parent.CreateChild(name);
}

void UiKit::Stretch(Node& rt, float l, float t, float r, float b) {
    // With the anchors spanning the parent, offsets are measured from its corners and y grows
    // upwards, hence the minus signs at the top right. Insets of 15 on the left and right turn a
    // 300-unit parent into a 270-unit rectangle.
    rt.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rt.SetOffsetMin({l, b});
    rt.SetOffsetMax({-r, -t});
}

Platform::Image& UiKit::Panel(const std::string& name, Node& parent, Color color) const {
    auto& image = NewRect(name, parent).AddComponent<Platform::Image>();
    image.SetColor(color);
    return image;
}

Platform::Label& UiKit::Label(const std::string& name, Node& parent, const std::string& text, int size,
                              Color color, Platform::Alignment anchor, FontStyle style) const {
    auto& label = NewRect(name, parent).AddComponent<Platform::Label>();
    label.SetFont(_font);
    label.SetFontSize(static_cast<float>(size));
    label.SetColor(color);
    label.SetAlignment(anchor);
    label.SetBold(style == FontStyle::Bold);
    label.SetWrap(false);
    label.SetOverflow(Platform::Label::VerticalOverflow::Overflow);
    label.SetText(text);
    return label;
}

void UiKit::AddFixedHeight(Node& rt, float h) {
    // An existing layout element is reused, so a second call replaces the height, and widths set
    // earlier stay as they were.
    auto* element = rt.GetComponent<Platform::LayoutElement>();
    if (!element) {
        element = &rt.AddComponent<Platform::LayoutElement>();
    }
    element->SetMinHeight(h);
    element->SetPreferredHeight(h);
}

Node& UiKit::AddSpacer(Node& parent, float h) const {
    Node& spacer = NewRect("Spacer", parent);
    AddFixedHeight(spacer, h);
    return spacer;
}

Platform::Image& UiKit::AddIcon(Node& parent, std::shared_ptr<const Platform::Sprite> sprite, Color color,
                                float size) const {
    Node& node = NewRect("Icon", parent);
    auto& element = node.AddComponent<Platform::LayoutElement>();
    element.SetMinWidth(size);
    element.SetPreferredWidth(size);
    element.SetMinHeight(size);
    element.SetPreferredHeight(size);
    auto& image = node.AddComponent<Platform::Image>();
    image.SetSprite(std::move(sprite));
    image.SetColor(color);
    image.SetPreserveAspect(true);
    node.SetSizeDelta({size, size});
    return image;
}

// Section: colours and shadows.

Color UiKit::SecondaryFill(const Theme& theme) {
    // With Surface2 at 0.20 and Ink at 0.90 a dark theme gives 0.20 + 0.70 * 0.07 = 0.249; with
    // Surface2 at 0.90 and Surface at 1.00 a light one gives 0.93.
    if (theme.IsDark()) {
        return Color::LerpUnclamped(theme.Surface2, theme.Ink, 0.07f);
    }
    return Color::LerpUnclamped(theme.Surface2, theme.Surface, 0.30f);
}

Color UiKit::TintTowards(Color fill, Color target) {
    // A fill channel this small counts as empty, since dividing by it would give a huge or
    // infinite factor. Factors above 1 are normal: a fill of 0.5 and a target of 0.56 give 1.12.
    constexpr float Nothing = 1e-4f;
    const auto ratio = [](float from, float to) { return from > Nothing ? to / from : 1.0f; };
    return Color{ratio(fill.r, target.r), ratio(fill.g, target.g), ratio(fill.b, target.b),
                 ratio(fill.a, target.a)};
}

void UiKit::SetSecondaryTints(Platform::Button& button, Color fill) {
    // The colour channels go down but alpha goes up, so a translucent button turns more solid when
    // pressed and an opaque one stays at 1. A channel of 0.5 becomes 0.44, which SetTints stores
    // as the factor 0.88.
    const Color pressed{fill.r * 0.88f, fill.g * 0.88f, fill.b * 0.88f, fill.a + (1.0f - fill.a) * 0.12f};
    SetTints(button, fill, TowardsOne(fill, 0.12f), pressed);
}

void UiKit::PaintThemedShadow(Platform::Shadow* sh, const Theme& t, float aDark, float aLight, float dDark,
                              float dLight) {
    if (!sh) {
        return;
    }
    // A k of 0 gives the dark values and 1 the light ones. With the numbers Rounded passes, k =
    // 0.5 gives alpha 0.5 - 0.26 * 0.5 = 0.37 and an offset of -5 + 2 * 0.5 = -4.
    const float k = t.DarkFactor();
    sh->SetEffectColor(Color{0.0f, 0.0f, 0.0f, aDark + (aLight - aDark) * k});
    sh->SetEffectDistance({0.0f, dDark + (dLight - dDark) * k});
}

void UiKit::Rounded(Platform::Image& img, bool shadow) const {
    img.SetSprite(_round);
    img.SetType(Platform::Image::Type::Sliced);
    // A rounded rectangle is a panel, a card or a button's body: a surface the marks sit on.
    img.SetGlows(false);
    if (!shadow) {
        return;
    }
    // Each call with a shadow adds another Shadow component and another hook, so ask for it once
    // per image.
    auto& drop = img.GetNode().AddComponent<Platform::Shadow>();
    // Nothing here refers to the kit itself: the getter is copied and the shadow is held weakly.
    // When the shadow is gone the handle gives null, which PaintThemedShadow ignores.
    auto paint = [theme = _theme, handle = Handle<Platform::Shadow>(&drop)] {
        PaintThemedShadow(handle.Get(), theme(), RoundedShadowAlphaDark, RoundedShadowAlphaLight,
                          RoundedShadowDropDark, RoundedShadowDropLight);
    };
    paint();
    _shadowHooks->Add(paint, Handle<SceneObject>(&drop));
}

// Section: controls.

Platform::Button& UiKit::TextButton(const std::string& label, Node& parent, Action onClick, bool primary,
                                    bool tertiary) const {
    const Theme theme = T();
    Node& node = NewRect("Btn_" + label, parent);
    auto& image = node.AddComponent<Platform::Image>();
    image.SetColor(primary ? theme.Accent : theme.Surface2);
    // This has to run before the looks, because it switches the glow off and PrimaryLook switches
    // it back on.
    Rounded(image, true);

    auto& button = node.AddComponent<Platform::Button>();
    button.SetTargetGraphic(&image);
    // The tap belongs to the click, so a press that ends off the button stays silent.
    button.OnClick().Add(PlayTap);
    // An empty function is not registered, because calling one throws std::bad_function_call.
    if (onClick) {
        button.OnClick().Add(std::move(onClick));
    }

    auto& caption = Label("Label", node, label, ButtonFontSize, primary ? theme.OnX : theme.Ink,
                          Platform::Alignment::MiddleCenter, FontStyle::Bold);
    Stretch(caption.GetNode(), 0.0f, 0.0f, 0.0f, 0.0f);

    if (primary) {
        PrimaryLook(button, image, caption);
    } else if (tertiary) {
        TertiaryLook(button, image, caption);
        // The tag and the hook from TertiaryLook both paint the caption in Mut, so it does not
        // matter which repaint runs last.
        Themed::Tag(caption, ThemeRole::Mut);
    } else {
        SecondaryLook(button, image, caption);
    }

    node.AddComponent<PressScale>(_host);
    return button;
}

void UiKit::PrimaryLook(Platform::Button& button, Platform::Image& image, Platform::Label& caption) const {
    // Filled with the accent, the main button is one of the screen's bright marks rather
    // than a surface: where the accent is bright enough (the dark themes) it glows.
    image.SetGlows(true);
    // Fill and caption already have their colours from the build; the start-up repaint
    // sets the tints, so both hooks only wait for the next theme change.
    auto paintColours = [theme = _theme, fill = Handle<Platform::Image>(&image),
                         text = Handle<Platform::Label>(&caption)] {
        const Theme t = theme();
        if (auto* i = fill.Get()) {
            i->SetColor(t.Accent);
        }
        if (auto* l = text.Get()) {
            l->SetColor(t.OnX);
        }
    };
    auto paintTints = [theme = _theme, control = Handle<Platform::Button>(&button)] {
        auto* b = control.Get();
        if (!b) {
            return;
        }
        // The tints are ratios to the accent, so they must be renewed whenever paintColours
        // changes the fill. An accent channel of 0.5 shows as 0.57 when hovered (factor 1.14) and
        // 0.44 when pressed (factor 0.88).
        const Theme t = theme();
        SetTints(*b, t.Accent, Color::LerpUnclamped(t.Accent, Color::White(), 0.14f),
                 Color::LerpUnclamped(t.Accent, Color::Black(), 0.12f));
    };
    _reskinHooks->Add(std::move(paintColours), OwnerOf(button));
    _reskinHooks->Add(std::move(paintTints), OwnerOf(button));
}

void UiKit::TertiaryLook(Platform::Button& button, Platform::Image& image, Platform::Label& caption) const {
    auto& rim = image.GetNode().AddComponent<Platform::Outline>();
    rim.SetEffectDistance(TertiaryRim);
    auto paint = [theme = _theme, control = Handle<Platform::Button>(&button),
                  fill = Handle<Platform::Image>(&image), text = Handle<Platform::Label>(&caption),
                  outline = Handle<Platform::Outline>(&rim)] {
        const Theme t = theme();
        if (auto* i = fill.Get()) {
            i->SetColor(t.Surface);
        }
        if (auto* l = text.Get()) {
            l->SetColor(t.Mut);
        }
        if (auto* o = outline.Get()) {
            o->SetEffectColor(t.Mut.WithAlpha(0.6f));
        }
        // Hover and press lean towards the accent, not towards white or black. With Surface at 0.2
        // and Accent at 0.8 the channel shows 0.26 and 0.332, stored as the factors 1.3 and 1.66.
        if (auto* b = control.Get()) {
            SetTints(*b, t.Surface, Color::LerpUnclamped(t.Surface, t.Accent, 0.10f),
                     Color::LerpUnclamped(t.Surface, t.Accent, 0.22f));
        }
    };
    // The build left a Surface2 fill and an Ink caption, which this first run replaces with
    // Surface and Mut. It must come before the move, after which paint can no longer be relied on.
    paint();
    _reskinHooks->Add(std::move(paint), OwnerOf(button));
}

void UiKit::SecondaryLook(Platform::Button& button, Platform::Image& image, Platform::Label& caption) const {
    auto& rim = image.GetNode().AddComponent<Platform::Outline>();
    rim.SetEffectDistance(SecondaryRim);
    auto paint = [theme = _theme, control = Handle<Platform::Button>(&button),
                  fill = Handle<Platform::Image>(&image), text = Handle<Platform::Label>(&caption),
                  outline = Handle<Platform::Outline>(&rim)] {
        const Theme t = theme();
        const bool dark = t.IsDark();
        // One value serves both the image and the tints. The tints are divided by this fill, so
        // taking them from another colour would show the wrong hover and press shades.
        const Color base = SecondaryFill(t);
        if (auto* i = fill.Get()) {
            i->SetColor(base);
        }
        if (auto* l = text.Get()) {
            l->SetColor(dark ? t.O : t.Ink);
        }
        if (auto* o = outline.Get()) {
            o->SetEffectColor(t.Rim(dark ? 0.85f : 0.5f));
        }
        if (auto* b = control.Get()) {
            SetSecondaryTints(*b, base);
        }
    };
    paint();
    _reskinHooks->Add(std::move(paint), OwnerOf(button));
}

Platform::Slider& UiKit::Slider(Node& parent, float value, Vector2 offMin, Vector2 offMax,
                                ValueAction onChange) const {
    Node& root = NewRect("Slider", parent);
    root.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    // Only the horizontal offsets are the caller's: the track always keeps room above and
    // below for the handle's outline and a finger.
    root.SetOffsetMin({offMin.x, SliderFreeHeight});
    // offMax.x is passed on with its sign, so a gap on the right is a negative number, unlike the
    // positive insets of Stretch. In a parent 100 units high the slider is 100 - 2 * 20 = 60 high.
    root.SetOffsetMax({offMax.x, -SliderFreeHeight});
    // Fully transparent, but it takes the touches anywhere on the slider.
    root.AddComponent<Platform::Image>().SetColor(Color::Clear());
    auto& slider = root.AddComponent<Platform::Slider>();
    slider.SetTransition(Platform::Selectable::Transition::None);
    // Set silently and before onChange is added, so building a slider does not report its starting
    // value as a change.
    slider.SetValueWithoutNotify(value);

    Node& bg = NewRect("BG", root);
    bg.SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    bg.SetPivot({0.5f, 0.5f});
    bg.SetSizeDelta({0.0f, SliderBarHeight});
    auto& track = bg.AddComponent<Platform::Image>();
    track.SetSprite(_bar);
    track.SetType(Platform::Image::Type::Sliced);

    Node& fillArea = NewRect("FillArea", root);
    fillArea.SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    fillArea.SetPivot({0.5f, 0.5f});
    // The x anchors span the slider, so this width is added to the slider's own: -20 trims 10
    // units from each end.
    fillArea.SetSizeDelta({-2.0f * SliderFillInset, SliderBarHeight});

    Node& fillNode = NewRect("Fill", fillArea);
    Stretch(fillNode, 0.0f, 0.0f, 0.0f, 0.0f);
    auto& fill = fillNode.AddComponent<Platform::Image>();
    fill.SetSprite(_bar);
    fill.SetType(Platform::Image::Type::Sliced);

    Node& handleArea = NewRect("HandleArea", root);
    Stretch(handleArea, SliderHandleInset, 0.0f, SliderHandleInset, 0.0f);

    Node& handleNode = NewRect("Handle", handleArea);
    // The slider moves only the x anchors with the value; spanning the y anchors over the
    // whole area here is what stretches the handle over the area's height.
    handleNode.SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    handleNode.SetPivot({0.5f, 0.5f});
    handleNode.SetSizeDelta({SliderHandleWidth, 0.0f});
    handleNode.SetAnchoredPosition({0.0f, 0.0f});
    auto& handle = handleNode.AddComponent<Platform::Image>();
    handle.SetSprite(_disc);
    auto& ring = handleNode.AddComponent<Platform::Outline>();
    // The ring is the same half-transparent black in every theme, so the repaint below leaves it
    // out.
    ring.SetEffectColor(Color{0.0f, 0.0f, 0.0f, 0.5f});
    ring.SetEffectDistance({1.5f, -1.5f});

    slider.SetFillRect(&fillNode);
    slider.SetHandleRect(&handleNode);
    slider.SetTargetGraphic(&handle);
    if (onChange) {
        slider.OnValueChanged().Add(std::move(onChange));
    }

    auto paint = [theme = _theme, trackImage = Handle<Platform::Image>(&track),
                  fillImage = Handle<Platform::Image>(&fill),
                  handleImage = Handle<Platform::Image>(&handle)] {
        const Theme t = theme();
        if (auto* i = trackImage.Get()) {
            i->SetColor(Color::LerpUnclamped(t.Surface2, t.Ink, 0.16f));
        }
        if (auto* i = fillImage.Get()) {
            i->SetColor(t.Accent);
        }
        if (auto* i = handleImage.Get()) {
            i->SetColor(t.Ink);
        }
    };
    // The track, fill and handle images have been given sprites but no colours so far; this first
    // run supplies them.
    paint();
    _reskinHooks->Add(std::move(paint), OwnerOf(slider));
    return slider;
}

} // namespace Zarvek::Client::UI
