/*
 * Paints scene nodes from palette roles. Tag stores a role on a node, Apply turns that role into a
 * colour through ColorFor and writes it to the node, and ApplyUnder runs Apply over a whole
 * subtree. Tagging alone changes no colour, so a node keeps what its builder gave it until the
 * next repaint.
 */
#include "client/ui/Themed.h"

#include "platform/scene/Graphic.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"

namespace Zarvek::Client::UI {

void Themed::Tag(Platform::Component* component, ThemeRole role) {
    if (!component) {
        return;
    }
    Platform::Node& node = component->GetNode();
    // A node has one role: tagging a second component on the same node replaces the role for both,
    // since Apply paints the node's image and label alike.
    Themed* tag = node.GetComponent<Themed>();
    if (!tag) {
        tag = &node.AddComponent<Themed>(role);
    }
    tag->role = role;
    // A component that is not a graphic is tagged all the same; only the glow setting is skipped.
    if (auto* graphic = dynamic_cast<Platform::Graphic*>(component)) {
        graphic->SetGlows(!IsSurface(role));
    }
}

bool Themed::IsSurface(ThemeRole role) {
    switch (role) {
    case ThemeRole::Bg:
    case ThemeRole::Surface:
    case ThemeRole::Surface2:
    case ThemeRole::Scrim:
        return true;
    case ThemeRole::Ink:
    case ThemeRole::Mut:
    case ThemeRole::Accent:
        break;
    }
    return false;
}

Platform::Color Themed::ColorFor(ThemeRole role, const Services::Theme& theme) {
    switch (role) {
    case ThemeRole::Bg:
        return theme.Bg;
    case ThemeRole::Surface:
        return theme.Surface;
    case ThemeRole::Surface2:
        return theme.Surface2;
    case ThemeRole::Ink:
        return theme.Ink;
    case ThemeRole::Mut:
        return theme.Mut;
    case ThemeRole::Scrim:
        return theme.Bg.WithAlpha(ScrimAlpha);
    case ThemeRole::Accent:
        break;
    }
    // Accent, and any value an int cast could produce that the enum does not name.
    return theme.Accent;
}

void Themed::Apply(const Services::Theme& theme) {
    const Platform::Color color = ColorFor(role, theme);
    if (auto* image = GetNode().GetComponent<Platform::Image>()) {
        image->SetColor(color);
    }
    if (auto* label = GetNode().GetComponent<Platform::Label>()) {
        label->SetColor(color);
    }
}

void Themed::ApplyUnder(const Platform::Node& root, const Services::Theme& theme) {
    for (Themed* tag : root.GetComponentsInChildren<Themed>(true)) {
        tag->Apply(theme);
    }
}

} // namespace Zarvek::Client::UI
