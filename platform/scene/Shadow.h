#pragma once

#include <array>
#include <span>

#include "platform/base/Color.h"
#include "platform/base/Vector2.h"
#include "platform/scene/Component.h"

namespace Zarvek::Platform {

// A drop shadow under its node's graphic: one copy of the graphic's quads offset by the
// distance (canvas units in the node's own space), in the effect colour, drawn beneath
// the graphic. The copy's alpha is the effect's alpha times the graphic's own alpha
// unless UseGraphicAlpha is switched off. Outline is the four-copy variant.
class Shadow : public Component {
public:
    explicit Shadow(Node& node) : Component(node) {}

    Color EffectColor() const { return _color; }
    void SetEffectColor(Color color) { _color = color; }
    Vector2 EffectDistance() const { return _distance; }
    void SetEffectDistance(Vector2 distance);
    bool UseGraphicAlpha() const { return _useGraphicAlpha; }
    void SetUseGraphicAlpha(bool use) { _useGraphicAlpha = use; }

    // The offsets of the copies, in drawing order.
    virtual std::span<const Vector2> CopyOffsets() const { return {_offsets.data(), 1}; }

protected:
    std::array<Vector2, 4> _offsets{Vector2{1.0f, -1.0f}};

private:
    virtual void UpdateOffsets() { _offsets[0] = _distance; }

    Color _color{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 _distance{1.0f, -1.0f};
    bool _useGraphicAlpha = true;
};

} // namespace Zarvek::Platform
