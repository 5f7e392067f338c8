#pragma once

#include <optional>
#include <vector>

#include "platform/base/Color.h"
#include "platform/gfx/DrawList.h"
#include "platform/scene/LocalQuad.h"
#include "platform/scene/Transform2D.h"

namespace Zarvek::Platform {

class Graphic;
class Node;
class Scene;
class Shadow;

// Turns the active tree into the frame's draw list: window-pixel quads (canvas units
// times the canvas scale, lower-left origin) in draw order, parent before children,
// effect copies beneath their graphic, colours multiplied by the state tint and every
// group fader above, scissored by clipping ancestors. Fully transparent and zero-area
// quads are left out. Its scratch buffers are reused, so a steady frame allocates nothing.
class DrawWalker {
public:
    void Build(Scene& scene, DrawList& out);

private:
    void Walk(Node& node, const Transform2D& parentToCanvas, Vector2 parentSize, Vector2 parentPivot,
              float alpha, const std::optional<ClipRect>& clip);
    void DrawGraphic(Node& node, Graphic& graphic, const Rect& rect, const Transform2D& toCanvas, float alpha,
                     const std::optional<ClipRect>& clip);
    void Emit(const Transform2D& toCanvas, const Rect& rect, Vector2 offset, const LocalQuad& quad,
              Color color, const std::optional<ClipRect>& clip);
    std::optional<ClipRect> ClipBounds(const Transform2D& toCanvas, const Rect& rect,
                                       const std::optional<ClipRect>& outer) const;

    DrawList* _out = nullptr;
    float _scale = 1.0f;
    std::vector<LocalQuad> _quads;
    std::vector<const Shadow*> _effects;
};

} // namespace Zarvek::Platform
