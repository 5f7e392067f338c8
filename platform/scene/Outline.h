#pragma once

#include "platform/scene/Shadow.h"

namespace Zarvek::Platform {

// A rim around its node's graphic: four copies of the graphic at (+dx, +dy), (+dx, -dy),
// (-dx, +dy) and (-dx, -dy), beneath it, in the effect colour.
class Outline : public Shadow {
public:
    explicit Outline(Node& node) : Shadow(node) { UpdateOffsets(); }

    std::span<const Vector2> CopyOffsets() const override { return {_offsets.data(), _offsets.size()}; }

private:
    void UpdateOffsets() override {
        const Vector2 d = EffectDistance();
        _offsets = {Vector2{d.x, d.y}, Vector2{d.x, -d.y}, Vector2{-d.x, d.y}, Vector2{-d.x, -d.y}};
    }
};

} // namespace Zarvek::Platform
