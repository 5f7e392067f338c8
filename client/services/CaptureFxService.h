#pragma once

#include <memory>
#include <string>

#include "platform/base/Color.h"
#include "platform/base/Vector2.h"
#include "platform/gfx/Sprite.h"
#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"

namespace Zarvek::Platform {
class FrameClock;
class Image;
class Node;
class RandomSource;
class RoutineHost;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {

// The particle toolkit behind the capture effects: twinkles, bubble rings, falling pixels,
// sparks and shockwaves, each a small UI node (disc, ring or plain square) animated by its
// own timed routine on the host and destroyed by it at the end. The game effects combine
// these per chosen effect on the board overlay; the settings screen plays miniatures of them
// in its preview box. One service lives for the whole run and keeps no per-particle state.
//
// Positions are in the parent's local units, offsets from its centre, y up. Every call
// returns at once; a particle whose node is destroyed from outside (the overlay cleared,
// the preview box emptied) ends quietly at its next step. Particle images never take
// pointer hits, so an effect in flight never swallows a tap on the board.
class CaptureFxService {
public:
    using SpritePtr = std::shared_ptr<const Platform::Sprite>;

    // The host, the random source and the clock behind the host must outlive every
    // particle started; in the game all of them live for the whole run.
    CaptureFxService(Platform::RoutineHost& host, SpritePtr disc, SpritePtr ring,
                     Platform::RandomSource& random);

    // A child of `parent` named `name`, added last, with anchors and pivot at (0.5, 0.5).
    static Platform::Node& NewRect(std::string name, Platform::Node& parent);

    // Three twinkles scattered within 0.42 x cell of `center`; the middle one is white.
    void Sparkles(Platform::Node& parent, Platform::Vector2 center, float cell, Platform::Color col);
    // One bubble ring at `center` that grows to 0.95 x cell while it fades.
    void Bubble(Platform::Node& parent, Platform::Vector2 center, float cell, Platform::Color col);
    // `n` square pixels that drift out of `center` and sink while they shrink and fade.
    void Pixels(Platform::Node& parent, Platform::Vector2 center, Platform::Color col, int n);
    // `n` disc sparks flying out of `center`, alternately in `col` and white.
    void SparksAt(Platform::Node& parent, Platform::Vector2 center, Platform::Color col, int n);
    // One ring at `center` sized by the number of struck cells (`size`, held within 2..8).
    void Shockwave(Platform::Node& parent, Platform::Vector2 center, Platform::Color col, float cell,
                   int size);

    // The radius a shockwave over `size` struck cells of side `cell` is measured by.
    static float ShockRadius(float cell, int size);

    // Life of a shockwave, in seconds.
    static constexpr float ShockDuration = 0.45f;

private:
    Platform::Routine Twinkle(Platform::Node& parent, Platform::Vector2 pos, Platform::Color col);
    Platform::Routine BubbleAnim(Platform::Node& parent, Platform::Vector2 pos, float cell,
                                 Platform::Color col);
    Platform::Routine Pixel(Platform::Node& parent, Platform::Vector2 center, Platform::Color col);
    Platform::Routine SparkFly(Platform::Node& parent, Platform::Vector2 center, Platform::Color col);
    Platform::Routine ShockGrow(Platform::Handle<Platform::Node> rt, Platform::Handle<Platform::Image> img,
                                float maxR);

    // A particle node under `parent` at `position` showing `sprite` (none: a plain square)
    // in `col`, with hit testing off.
    Platform::Image& NewParticle(std::string name, Platform::Node& parent, Platform::Vector2 position,
                                 const SpritePtr& sprite, Platform::Color col) const;
    // A random direction: a point in the unit disc scaled to length 1.
    Platform::Vector2 RandomDirection();
    const Platform::FrameClock& Clock() const;

    Platform::RoutineHost& _host;
    SpritePtr _disc;
    SpritePtr _ring;
    Platform::RandomSource& _random;
};

} // namespace Zarvek::Client::Services
