/*
 * Spawns short-lived particle nodes and animates each with its own routine. The public calls pick
 * colours and start the routines; apart from the shockwave, whose ring exists before its routine
 * starts, a routine builds its own node through NewParticle. Random values are drawn before the
 * first wait, so afterwards a routine needs only its locals, the clock and two weak handles. Each
 * step adds the frame time, derives the look from the fraction of life spent and waits for the
 * next frame; the node is destroyed when that life is over.
 */
#include "client/services/CaptureFxService.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/random/RandomSource.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"
#include "platform/time/FrameClock.h"
#include "platform/time/RoutineHost.h"
#include "platform/time/RoutineScheduler.h"

namespace Zarvek::Client::Services {

using Platform::Color;
using Platform::FrameClock;
using Platform::Handle;
using Platform::Image;
using Platform::NextFrame;
using Platform::Node;
using Platform::Routine;
using Platform::Vector2;
using Platform::Vector3;
using Platform::WaitSeconds;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

Vector3 Uniform(float scale) {
    return {scale, scale, scale};
}

// Takes a particle's node down unless something else already did.
void DestroyIfAlive(const Handle<Node>& node) {
    if (Node* alive = node.Get()) {
        alive->Destroy();
    }
}

} // namespace

CaptureFxService::CaptureFxService(Platform::RoutineHost& host, SpritePtr disc, SpritePtr ring,
                                   Platform::RandomSource& random)
    : _host(host), _disc(std::move(disc)), _ring(std::move(ring)), _random(random) {}

Node& CaptureFxService::NewRect(std::string name, Node& parent) {
    Node& node = parent.CreateChild(std::move(name));
    // With both anchors on the parent's centre, the size delta is the node's own size and the
    // anchored position an offset from that centre; the routines rely on both.
    node.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    node.SetPivot({0.5f, 0.5f});
    return node;
}

// Section: the primitives.

void CaptureFxService::Sparkles(Node& parent, Vector2 center, float cell, Color col) {
    for (int i = 0; i < 3; ++i) {
        const Vector2 p = _random.InsideUnitCircle();
        const Color colour = i == 1 ? Color::White() : col;
        _host.Start(Twinkle(parent, center + p * (0.42f * cell), colour));
    }
}

void CaptureFxService::Bubble(Node& parent, Vector2 center, float cell, Color col) {
    _host.Start(BubbleAnim(parent, center, cell, col));
}

void CaptureFxService::Pixels(Node& parent, Vector2 center, Color col, int n) {
    for (int i = 0; i < n; ++i) {
        _host.Start(Pixel(parent, center, col));
    }
}

void CaptureFxService::SparksAt(Node& parent, Vector2 center, Color col, int n) {
    for (int i = 0; i < n; ++i) {
        // Even indices take col, so a single spark keeps the colour and five give three coloured
        // and two white.
        _host.Start(SparkFly(parent, center, i % 2 == 0 ? col : Color::White()));
    }
}

void CaptureFxService::Shockwave(Node& parent, Vector2 center, Color col, float cell, int size) {
    Image& image = NewParticle("Shock", parent, center, _ring, col);
    // The routine gets handles instead of the image reference, which would dangle if the overlay
    // were cleared between two frames.
    _host.Start(ShockGrow(image.GetNode().GetHandle(), Handle<Image>(image), ShockRadius(cell, size)));
}

float CaptureFxService::ShockRadius(float cell, int size) {
    // Five cells of side 60 give 5 * 60 * 0.55 = 165. One cell counts as two and gives 66; twelve
    // count as eight and give 264.
    return static_cast<float>(std::clamp(size, 2, 8)) * cell * 0.55f;
}

// Section: the routines. Each takes `parent` by reference but touches it only in its first
// step, which runs inside Start while the caller's node is certainly there; from then on it
// holds weak handles only.

Routine CaptureFxService::Twinkle(Node& parent, Vector2 pos, Color col) {
    const FrameClock& clock = Clock();
    const float s = _random.Range(10.0f, 18.0f);
    Image& created = NewParticle("Sparkle", parent, pos, _disc, col);
    created.GetNode().SetSizeDelta({s, s});
    // Handles are taken before the first wait, because the reference from NewParticle is good only
    // while the node exists and the wait may outlast it.
    const Handle<Node> node = created.GetNode().GetHandle();
    const Handle<Image> image(created);
    const float dur = _random.Range(0.45f, 0.85f);
    // Visible at full size while it waits, so a cell's twinkles do not all pop at once.
    co_await WaitSeconds(_random.Range(0.0f, 0.3f));
    // Testing image covers node as well, since the image is a component of that node. The test
    // repeats after every wait, the only time outside code can remove the particle.
    for (float t = 0.0f; t < dur && image;) {
        t += clock.DeltaTime();
        // Half a sine wave: 0 at birth, 1 at half life, 0 at the end. The last step usually
        // overshoots dur; unclamped, a ratio of 1.2 would give about -0.59 and flip the twinkle
        // over.
        const float v = std::sin(Clamp01(t / dur) * Pi);
        node->SetLocalScale(Uniform(v));
        image->SetColor(col.WithAlpha(v));
        co_await NextFrame();
    }
    DestroyIfAlive(node);
}

Routine CaptureFxService::BubbleAnim(Node& parent, Vector2 pos, float cell, Color col) {
    const FrameClock& clock = Clock();
    Image& created = NewParticle("Bubble", parent, pos, _ring, col);
    const Handle<Node> node = created.GetNode().GetHandle();
    const Handle<Image> image(created);
    const float dur = _random.Range(0.4f, 0.6f);
    const float smallest = 0.2f * cell;
    const float largest = 0.95f * cell;
    co_await WaitSeconds(_random.Range(0.0f, 0.12f));
    for (float t = 0.0f; t < dur && image;) {
        t += clock.DeltaTime();
        const float u = t / dur;
        // For a cell of 50 the side runs from 10 to 47.5 and is 28.75 at half life. The clamp
        // stops the overshooting last step from growing the ring beyond largest.
        const float side = smallest + (largest - smallest) * Clamp01(u);
        node->SetSizeDelta({side, side});
        image->SetColor(col.WithAlpha(1.0f - u));
        co_await NextFrame();
    }
    DestroyIfAlive(node);
}

Routine CaptureFxService::Pixel(Node& parent, Vector2 center, Color col) {
    const FrameClock& clock = Clock();
    const float s = _random.Range(5.0f, 10.0f);
    Image& created = NewParticle("Pix", parent, center, nullptr, col);
    created.GetNode().SetSizeDelta({s, s});
    const Handle<Node> node = created.GetNode().GetHandle();
    const Handle<Image> image(created);
    // Drawn in a statement of its own, so the direction always leaves the random source before the
    // speed; C++ leaves the order of a multiplication's operands open.
    const Vector2 direction = RandomDirection();
    const float speed = _random.Range(30.0f, 70.0f);
    const Vector2 vel = direction * speed;
    const float dur = _random.Range(0.4f, 0.7f);
    // Motion follows the life fraction, not seconds: every pixel ends its drift and its
    // 34-unit fall exactly when it has faded out.
    for (float t = 0.0f; t < dur && image;) {
        t += clock.DeltaTime();
        const float u = t / dur;
        // As u runs from 0 to 1, speed is the whole drift in units, not a rate per second. With
        // direction (1, 0) and speed 50, the offset is (25, -8.5) at half life and (50, -34) at
        // the end.
        node->SetAnchoredPosition(center + vel * u + Vector2{0.0f, -34.0f * u * u});
        node->SetLocalScale(Uniform(1.0f - 0.5f * u));
        image->SetColor(col.WithAlpha(1.0f - u));
        co_await NextFrame();
    }
    DestroyIfAlive(node);
}

Routine CaptureFxService::SparkFly(Node& parent, Vector2 center, Color col) {
    const FrameClock& clock = Clock();
    const float s = _random.Range(6.0f, 13.0f);
    Image& created = NewParticle("Spark", parent, center, _disc, col);
    created.GetNode().SetSizeDelta({s, s});
    const Handle<Node> node = created.GetNode().GetHandle();
    const Handle<Image> image(created);
    // The length is the whole distance flown, 28 to 72 units, so of two sparks with equal reach
    // the one with the shorter life flies faster.
    const Vector2 dir = RandomDirection() * _random.Range(28.0f, 72.0f);
    const float dur = _random.Range(0.4f, 0.7f);
    for (float t = 0.0f; t < dur && image;) {
        t += clock.DeltaTime();
        const float u = t / dur;
        node->SetAnchoredPosition(center + dir * u);
        node->SetLocalScale(Uniform(1.0f - u));
        image->SetColor(col.WithAlpha(1.0f - u));
        co_await NextFrame();
    }
    DestroyIfAlive(node);
}

// The handles are taken by value so that they live in the routine's own frame; references to the
// caller's temporaries would dangle after the first wait.
Routine CaptureFxService::ShockGrow(Handle<Node> rt, Handle<Image> img, float maxR) {
    const FrameClock& clock = Clock();
    // The colour below is read through the handle before the loop can test it, so a ring already
    // gone has to end here.
    if (!img) {
        co_return;
    }
    const Color base = img->GetColor();
    // Both bounds are full side lengths: a maxR of 165 grows the ring from 115.5 to 396, so its
    // edge ends 1.2 times maxR from the centre.
    const float smallest = 0.7f * maxR;
    const float largest = 2.4f * maxR;
    // The first step runs inside Start, in the frame the ring is made, so it never shows
    // at the toolkit's default size.
    for (float t = 0.0f; img;) {
        t += clock.DeltaTime();
        const float u = t / ShockDuration;
        const float side = smallest + (largest - smallest) * Clamp01(u);
        rt->SetSizeDelta({side, side});
        img->SetColor(base.WithAlpha(0.8f * (1.0f - u)));
        co_await NextFrame();
        // Tested after the wait, so the final step stays up for one frame before the node goes. If
        // the image vanishes first, the loop condition ends the routine instead.
        if (t >= ShockDuration) {
            DestroyIfAlive(rt);
            co_return;
        }
    }
}

// Section: helpers.

Image& CaptureFxService::NewParticle(std::string name, Node& parent, Vector2 position,
                                     const SpritePtr& sprite, Color col) const {
    Node& node = NewRect(std::move(name), parent);
    node.SetAnchoredPosition(position);
    auto& image = node.AddComponent<Image>();
    image.SetSprite(sprite);
    image.SetColor(col);
    image.SetRaycastTarget(false);
    return image;
}

// Dividing by the length keeps the direction and drops the distance: (0.3, 0.4) has length 0.5 and
// becomes (0.6, 0.8).
Vector2 CaptureFxService::RandomDirection() {
    const Vector2 p = _random.InsideUnitCircle();
    const float length = p.Length();
    // The disc's exact centre has no direction; such a particle simply stays put.
    return length > 0.0f ? p / length : Vector2{};
}

// Returned by reference, so a routine can hold it across waits and read the current frame time at
// every step.
const FrameClock& CaptureFxService::Clock() const {
    return _host.Scheduler().Clock();
}

} // namespace Zarvek::Client::Services
