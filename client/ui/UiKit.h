#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/services/Theme.h"
#include "client/ui/FontStyle.h"
#include "client/ui/HookList.h"
#include "client/ui/ThemeGetter.h"
#include "platform/base/Alignment.h"
#include "platform/base/Color.h"
#include "platform/base/Vector2.h"

namespace Zarvek::Platform {
class Button;
class Font;
class Image;
class Label;
class Node;
class RoutineHost;
class Shadow;
class Slider;
class Sprite;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {
struct SpriteSet;
}

namespace Zarvek::Client::UI {

// The builders every screen is assembled from, and the look they share: rounded
// nine-sliced panels with a drop shadow that follows the theme, three kinds of text
// button, labels in one font, a slider. Every builder that paints with palette colours
// also registers a repaint callback in the shared hook lists, so a theme change repaints
// what it built; callbacks keep weak handles and paint nothing once their node is gone.
// The application creates one kit and hands it to every screen. Sizes are canvas units.
//
// Sections: plain nodes (NewRect, Stretch, Panel, Label, AddFixedHeight, AddSpacer,
// AddIcon); colours and shadows (SecondaryFill, PaintThemedShadow, Rounded); controls
// (TextButton, Slider).
class UiKit {
public:
    using Action = std::function<void()>;
    using ValueAction = std::function<void(float)>;

    // Reads the font and the Round, Bar and Disc sprites from the set. The hook lists are
    // the application's shared ones (std::invalid_argument when either is null); the host
    // runs the press animations of the buttons the kit builds. Set and host must outlive
    // the kit and everything it builds.
    UiKit(const Services::SpriteSet& sprites, ThemeGetter theme, std::shared_ptr<HookList> reskinHooks,
          std::shared_ptr<HookList> shadowHooks, Platform::RoutineHost& host);

    // Section: plain nodes.

    // A node called `name`, last child of `parent`, with default rectangle values.
    Platform::Node& NewRect(const std::string& name, Platform::Node& parent) const;
    // Anchors the rectangle to the parent's full area with left, top, right, bottom insets.
    static void Stretch(Platform::Node& rt, float l, float t, float r, float b);
    // A node with a plain (sprite-less) image of the colour.
    Platform::Image& Panel(const std::string& name, Platform::Node& parent, Platform::Color color) const;
    // A node with a label in the kit's font: no horizontal wrapping, lines past the
    // rectangle stay visible, explicit line breaks still break.
    Platform::Label& Label(const std::string& name, Platform::Node& parent, const std::string& text, int size,
                           Platform::Color color, Platform::Alignment anchor, FontStyle style) const;
    // A layout element with minimum and preferred height h.
    static void AddFixedHeight(Platform::Node& rt, float h);
    // An empty node "Spacer" of fixed height h.
    Platform::Node& AddSpacer(Platform::Node& parent, float h) const;
    // A node "Icon" of size x size (also its minimum and preferred layout size) showing the
    // sprite in the colour with its aspect preserved.
    Platform::Image& AddIcon(Platform::Node& parent, std::shared_ptr<const Platform::Sprite> sprite,
                             Platform::Color color, float size) const;

    // Section: colours and shadows.

    // Fill of secondary buttons: Surface2 lifted 7 % towards Ink on a dark theme, softened
    // 30 % towards Surface on a light one.
    Platform::Color SecondaryFill() const { return SecondaryFill(T()); }
    static Platform::Color SecondaryFill(const Services::Theme& theme);
    // The state tint that makes a graphic of colour `fill` show `target`: the platform
    // multiplies a control's tint with its colour, so each channel is target / fill (1 where
    // the fill has nothing to scale).
    static Platform::Color TintTowards(Platform::Color fill, Platform::Color target);
    // The hover and press tints of a secondary button of this fill: a little lighter, each
    // channel 12 % nearer to 1, and a little darker, 0.88 of the fill.
    static void SetSecondaryTints(Platform::Button& button, Platform::Color fill);
    // Black at alpha aDark..aLight and a downward offset dDark..dLight, picked by how light
    // the background is. A null shadow is ignored (its node may be gone).
    static void PaintThemedShadow(Platform::Shadow* sh, const Services::Theme& t, float aDark, float aLight,
                                  float dDark, float dLight);
    // Gives the image the rounded sprite, nine-sliced; with `shadow` also a themed drop
    // shadow, painted now and on every theme change.
    void Rounded(Platform::Image& img, bool shadow) const;

    // Section: controls.

    // A rounded button "Btn_" + label with a bold centred caption, press feedback and the
    // tap sound before onClick. Primary: accent fill; tertiary: surface fill with a muted
    // caption and rim; otherwise secondary. `tertiary` is ignored for a primary button.
    Platform::Button& TextButton(const std::string& label, Platform::Node& parent, Action onClick,
                                 bool primary, bool tertiary) const;
    // A horizontal slider "Slider" stretched over the parent, offMin.x from its left and
    // offMax.x from its right edge (the y components are not used: 20 units stay free above
    // and below), starting at value; onChange hears every later change.
    Platform::Slider& Slider(Platform::Node& parent, float value, Platform::Vector2 offMin,
                             Platform::Vector2 offMax, ValueAction onChange) const;

    // The shared lists this kit registers its repaint callbacks in.
    HookList& ReskinHooks() const { return *_reskinHooks; }
    HookList& ShadowHooks() const { return *_shadowHooks; }

private:
    Services::Theme T() const { return _theme(); }

    void PrimaryLook(Platform::Button& button, Platform::Image& image, Platform::Label& caption) const;
    void TertiaryLook(Platform::Button& button, Platform::Image& image, Platform::Label& caption) const;
    void SecondaryLook(Platform::Button& button, Platform::Image& image, Platform::Label& caption) const;

    std::shared_ptr<Platform::Font> _font;
    ThemeGetter _theme;
    std::shared_ptr<const Platform::Sprite> _round;
    std::shared_ptr<const Platform::Sprite> _bar;
    std::shared_ptr<const Platform::Sprite> _disc;
    std::shared_ptr<HookList> _reskinHooks;
    std::shared_ptr<HookList> _shadowHooks;
    Platform::RoutineHost& _host;
};

} // namespace Zarvek::Client::UI
