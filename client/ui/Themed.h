#pragma once

#include "client/services/Theme.h"
#include "client/ui/ThemeRole.h"
#include "platform/scene/Component.h"

namespace Zarvek::Platform {
class Node;
}

namespace Zarvek::Client::UI {

// A tag on a UI node naming the palette role its image and label are painted with. Screens
// tag their nodes once while building; the reskin step repaints every tagged node under
// the UI root, hidden screens included, through ApplyUnder.
class Themed : public Platform::Component {
public:
    // Alpha of the background colour on full-screen panels tagged Scrim.
    static constexpr float ScrimAlpha = 0.6f;

    explicit Themed(Platform::Node& node, ThemeRole initialRole = ThemeRole::Accent)
        : Component(node), role(initialRole) {}

    ThemeRole role;

    // Tags the component's node with `role`, reusing a tag that is already there. A null
    // component is ignored, so builders can pass along whatever they got. A graphic tagged
    // with a surface role stops feeding the bloom; any other role lets it glow.
    static void Tag(Platform::Component* component, ThemeRole role);
    static void Tag(Platform::Component& component, ThemeRole role) { Tag(&component, role); }

    // Backgrounds and panels, as opposed to the inks and accents drawn on them.
    static bool IsSurface(ThemeRole role);

    // The colour the role stands for in `theme`; roles outside the table paint as Accent.
    static Platform::Color ColorFor(ThemeRole role, const Services::Theme& theme);

    // Writes the role's colour to the node's image and to its label, whichever exist.
    void Apply(const Services::Theme& theme);

    // Applies every tag on `root` and below, inactive nodes and disabled tags included.
    static void ApplyUnder(const Platform::Node& root, const Services::Theme& theme);
};

} // namespace Zarvek::Client::UI
