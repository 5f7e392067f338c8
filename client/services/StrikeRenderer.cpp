#include "client/services/StrikeRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/random/RandomSource.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"

namespace Zarvek::Client::Services {

using Platform::Color;
using Platform::Image;
using Platform::Node;
using Platform::Vector2;

namespace {

constexpr float DegreesPerRadian = 57.29578f;

// Rounds to the nearest integer with halves going to the even neighbour, whatever the
// floating-point environment's rounding mode happens to be.
float RoundHalfToEven(float value) {
    const float below = std::floor(value);
    const float fraction = value - below;
    if (fraction > 0.5f) {
        return below + 1.0f;
    }
    if (fraction < 0.5f) {
        return below;
    }
    return std::fmod(below, 2.0f) == 0.0f ? below : below + 1.0f;
}

} // namespace

StrikeRenderer::StrikeRenderer(SpritePtr bar, SpritePtr disc, Platform::RandomSource& random)
    : _bar(std::move(bar)), _disc(std::move(disc)), _random(random) {}

Node& StrikeRenderer::NewRect(std::string name, Node& parent) {
    Node& node = parent.CreateChild(std::move(name));
    node.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    node.SetPivot({0.5f, 0.5f});
    return node;
}

Node* StrikeRenderer::Render(Node& parent, std::span<const Vector2> pts, float thick, Color ac,
                             StrikeStyle style, Bag* bag) const {
    if (pts.empty()) {
        return nullptr;
    }
    const Vector2 a = pts.front();
    const Vector2 b = pts.back();
    const Vector2 mid = (a + b) * 0.5f;
    float ang = std::atan2(b.y - a.y, b.x - a.x) * DegreesPerRadian;
    float len = (b - a).Length();
    if (pts.size() == 1) {
        // A lone cell still gets a visible mark: a short horizontal dash.
        len = 2.0f * thick;
        ang = 0.0f;
    }

    switch (style) {
    case StrikeStyle::Spray:
        MakeBar(parent, mid, len, 0.7f * thick, ang, ac, bag);
        DrawSpray(parent, a, b, thick, ac, bag);
        return nullptr;
    case StrikeStyle::NeonGlow:
        MakeBar(parent, mid, len, 1.9f * thick, ang, ac.WithAlpha(0.16f), bag);
        MakeBar(parent, mid, len, 1.15f * thick, ang, ac.WithAlpha(0.34f), bag);
        MakeBar(parent, mid, len, thick, ang, ac, bag);
        return &MakeBar(parent, mid, len, 0.42f * thick, ang, Core, bag);
    case StrikeStyle::Dissolve:
    default:
        // The sparks go first so the solid bar covers all but their outer fringe.
        DrawSpray(parent, a, b, 0.55f * thick, ac, bag);
        return &MakeBar(parent, mid, len, thick, ang, ac, bag);
    }
}

Node& StrikeRenderer::MakeBar(Node& parent, Vector2 mid, float len, float thick, float ang, Color col,
                              Bag* bag) const {
    Node& node = NewRect("Bar", parent);
    node.SetSizeDelta({len, thick});
    node.SetAnchoredPosition(mid);
    node.SetLocalRotation(ang);
    auto& image = node.AddComponent<Image>();
    image.SetSprite(_bar);
    image.SetType(Image::Type::Sliced);
    image.SetColor(col);
    if (bag) {
        bag->emplace_back(node);
    }
    return node;
}

void StrikeRenderer::DrawSpray(Node& parent, Vector2 a, Vector2 b, float thick, Color ac, Bag* bag) const {
    const Vector2 d = b - a;
    const float length = d.Length();
    // A degenerate segment has no direction of its own; spread its sparks vertically.
    const Vector2 n = length * length < 1.0f ? Vector2{0.0f, 1.0f} : Vector2{-d.y, d.x} / length;
    const int count = SparkCount(length);
    for (int i = 0; i < count; ++i) {
        // Four draws per spark, always in this order, so a seeded source repeats a stroke.
        const float t = _random.Range(0.0f, 1.0f);
        const float u = _random.Range(0.0f, 1.0f) - 0.5f;
        const float size = _random.Range(2.0f, 0.45f * thick);
        const float alpha = _random.Range(0.5f, 1.0f);
        const Vector2 centre = a + d * t + n * (u * thick * 2.4f);
        Spk(parent, centre, size, ac.WithAlpha(alpha), bag);
    }
}

Node& StrikeRenderer::Spk(Node& parent, Vector2 c, float s, Color col, Bag* bag) const {
    Node& node = NewRect("spk", parent);
    node.SetSizeDelta({s, s});
    node.SetAnchoredPosition(c);
    auto& image = node.AddComponent<Image>();
    image.SetSprite(_disc);
    image.SetColor(col);
    if (bag) {
        bag->emplace_back(node);
    }
    return node;
}

int StrikeRenderer::SparkCount(float length) {
    // fmin also turns a NaN length into the cap instead of an undefined conversion.
    const float rounded = RoundHalfToEven(std::fmin(length / SparkSpacing, static_cast<float>(MaxSparks)));
    return std::clamp(static_cast<int>(rounded), MinSparks, MaxSparks);
}

} // namespace Zarvek::Client::Services
