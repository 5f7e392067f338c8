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
class TextureAtlas;

// Turns the active tree into the frame's draw list: window-pixel quads (canvas units
// times the canvas scale, lower-left origin) in draw order, parent before children,
// effect copies beneath their graphic, colours multiplied by the state tint and every
// group fader above, scissored by clipping ancestors. Fully transparent and zero-area
// quads are left out. Its scratch buffers are reused, so a steady frame allocates nothing.
//
// Given a texture atlas (the application's, which also holds the glyphs), it draws small
// sprite textures from their copies on the atlas pages and untextured quads from the
// atlas's white region, so panels, icons and labels share a texture and batch into a few
// commands. Without one, every texture is drawn as it is.
class DrawWalker {
public:
    DrawWalker() = default;
    // `atlas` outlives the walker.
    explicit DrawWalker(TextureAtlas& atlas) : _atlas(&atlas) {}

    void Build(Scene& scene, DrawList& out);
    TextureAtlas* Atlas() const { return _atlas; }

private:
    void Walk(Node& node, const Transform2D& parentToCanvas, Vector2 parentSize, Vector2 parentPivot,
              float alpha, const std::optional<ClipRect>& clip);
    void DrawGraphic(Node& node, Graphic& graphic, const Rect& rect, const Transform2D& toCanvas, float alpha,
                     const std::optional<ClipRect>& clip);
    // Points the graphic's quads at the atlas pages where their textures have copies.
    void RedirectToAtlas();
    void Emit(const Transform2D& toCanvas, const Rect& rect, Vector2 offset, const LocalQuad& quad,
              Color color, const std::optional<ClipRect>& clip);
    std::optional<ClipRect> ClipBounds(const Transform2D& toCanvas, const Rect& rect,
                                       const std::optional<ClipRect>& outer) const;

    TextureAtlas* _atlas = nullptr;
    DrawList* _out = nullptr;
    float _scale = 1.0f;
    // The graphic being drawn feeds the bloom; its effect copies follow it.
    bool _glows = true;
    std::vector<LocalQuad> _quads;
    std::vector<const Shadow*> _effects;
};

} // namespace Zarvek::Platform
