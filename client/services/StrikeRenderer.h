#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/services/StrikeStyle.h"
#include "platform/base/Color.h"
#include "platform/base/Vector2.h"
#include "platform/gfx/Sprite.h"
#include "platform/scene/Handle.h"

namespace Zarvek::Platform {
class Node;
class RandomSource;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {

// Draws one struck line as a straight stroke of plain UI nodes (nine-sliced bars and disc
// sparks) from the centre of its first cell to the centre of its last, in one of the three
// strike styles. One renderer serves the game board (through the game effects), the choice
// overlay's previews, the onboarding pictures and the settings sample. It holds only the two
// shared sprites and the random source the sparks are scattered with; every call makes new
// nodes under the parent it is given, and the caller owns and destroys them.
//
// Geometry is in the parent's local units: every node is anchored and pivoted at the
// parent's centre, so a point is an offset from that centre, y up; angles are degrees,
// counter-clockwise from +x.
class StrikeRenderer {
public:
    using SpritePtr = std::shared_ptr<const Platform::Sprite>;
    // The caller's list of everything a stroke made, so it can take the stroke down later.
    // Weak handles: the overlay may be cleared before the caller looks again.
    using Bag = std::vector<Platform::Handle<Platform::Node>>;

    // The near-white inner core of a NeonGlow stroke.
    static constexpr Platform::Color Core{1.0f, 1.0f, 1.0f, 0.98f};

    // Sparks come about one per this many units of stroke length...
    static constexpr float SparkSpacing = 7.0f;
    // ...but never fewer or more than these.
    static constexpr int MinSparks = 12;
    static constexpr int MaxSparks = 64;

    // The random source must outlive the renderer; both live for the whole run.
    StrikeRenderer(SpritePtr bar, SpritePtr disc, Platform::RandomSource& random);

    // A child of `parent` named `name`, added last, with anchors and pivot at (0.5, 0.5).
    static Platform::Node& NewRect(std::string name, Platform::Node& parent);

    // Draws one stroke through `pts` (only the first and the last point count) into
    // `parent`, `thick` units wide in colour `ac`. Every node made is appended to `bag` when
    // one is given. Returns the stroke's main line, the node callers flash: the bar for
    // Dissolve, the core for NeonGlow; null for Spray and for an empty point list.
    Platform::Node* Render(Platform::Node& parent, std::span<const Platform::Vector2> pts, float thick,
                           Platform::Color ac, StrikeStyle style, Bag* bag = nullptr) const;

    // One nine-sliced bar "Bar" of size (len, thick) centred on `mid`, turned by `ang`.
    Platform::Node& MakeBar(Platform::Node& parent, Platform::Vector2 mid, float len, float thick, float ang,
                            Platform::Color col, Bag* bag) const;

    // Scatters sparks along the segment a..b, up to 1.2 x thick to either side of it.
    void DrawSpray(Platform::Node& parent, Platform::Vector2 a, Platform::Vector2 b, float thick,
                   Platform::Color ac, Bag* bag) const;

    // One disc spark "spk" of side `s` centred on `c`.
    Platform::Node& Spk(Platform::Node& parent, Platform::Vector2 c, float s, Platform::Color col,
                        Bag* bag) const;

    // How many sparks a segment of `length` units carries: length / SparkSpacing rounded to
    // the nearest integer, halves to even, then held within MinSparks..MaxSparks.
    static int SparkCount(float length);

private:
    SpritePtr _bar;
    SpritePtr _disc;
    Platform::RandomSource& _random;
};

} // namespace Zarvek::Client::Services
