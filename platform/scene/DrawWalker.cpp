/*
 * Flattens the active part of the node tree into a list of quads in screen pixels. Build starts at
 * the root; Walk hands transform, size, pivot, alpha and clip down to the children; DrawGraphic
 * collects a graphic's quads and effect copies; Emit places them on screen. A node's quads are
 * added before its children's, and siblings follow in list order. The scratch members are reused
 * from graphic to graphic, and _out is set only while Build runs.
 */
#include "platform/scene/DrawWalker.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/TextureAtlas.h"
#include "platform/scene/Clip.h"
#include "platform/scene/Graphic.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Shadow.h"

namespace Zarvek::Platform {

void DrawWalker::Build(Scene& scene, DrawList& out) {
    out.Clear();
    _out = &out;
    _scale = scene.ScaleFactor();
    if (_atlas) {
        // Before any lookup, so a texture made in the place of a destroyed one is copied anew.
        _atlas->ReleaseDestroyedTextures();
    }
    Node& root = scene.Root();
    if (root.IsActiveSelf()) {
        // The root has no parent, so it starts from the identity transform, a zero parent size and
        // full alpha.
        Walk(root, Transform2D::Identity(), Vector2{}, Vector2{}, 1.0f, std::nullopt);
    }
    if (_atlas) {
        // Sprites copied in and glyphs rendered this frame reach the GPU with it.
        _atlas->ApplyChanges();
    }
    _out = nullptr;
}

void DrawWalker::Walk(Node& node, const Transform2D& parentToCanvas, Vector2 parentSize, Vector2 parentPivot,
                      float alpha, const std::optional<ClipRect>& clip) {
    const Vector2 size = node.SizeIn(parentSize);
    const Transform2D toCanvas =
        parentToCanvas * Transform2D::FromPlacement(node.PivotPositionIn(parentSize, parentPivot),
                                                    node._rotation, node._localScale.x, node._localScale.y);
    bool clipsChildren = false;
    // All components are scanned before anything is drawn, so a fader also fades graphics added
    // ahead of it. Faders multiply down the tree: 0.5 inside 0.5 gives 0.25. Since alpha is a
    // by-value parameter, siblings are not affected.
    for (const auto& component : node._components) {
        if (component->_fader && component->IsActiveAndEnabled()) {
            alpha *= component->_fader->Alpha();
        }
        clipsChildren = clipsChildren || (component->_clip && component->IsActiveAndEnabled());
    }
    if (alpha <= 0.0f) {
        return; // nothing at or below this node can show
    }
    // The local origin is the pivot: a 100 by 40 node with pivot (0.5, 0.5) spans -50 to 50 and
    // -20 to 20.
    const Rect rect{-node._pivot.x * size.x, -node._pivot.y * size.y, size.x, size.y};
    for (const auto& component : node._components) {
        if (component->_graphic && component->IsActiveAndEnabled()) {
            DrawGraphic(node, *component->_graphic, rect, toCanvas, alpha, clip);
        }
    }
    if (node._children.empty()) {
        return;
    }
    // The node's own graphics were drawn with the inherited clip; its Clip component narrows only
    // what lies below it.
    std::optional<ClipRect> childClip = clip;
    if (clipsChildren) {
        childClip = ClipBounds(toCanvas, rect, clip);
        if (childClip->width <= 0 || childClip->height <= 0) {
            return;
        }
    }
    for (const auto& child : node._children) {
        // The node's own switch is enough here, because the walk only gets this far through active
        // ancestors.
        if (child->_activeSelf) {
            Walk(*child, toCanvas, size, node._pivot, alpha, childClip);
        }
    }
}

void DrawWalker::DrawGraphic(Node& node, Graphic& graphic, const Rect& rect, const Transform2D& toCanvas,
                             float alpha, const std::optional<ClipRect>& clip) {
    _quads.clear();
    graphic.Populate(rect, _scale, _quads);
    if (_quads.empty()) {
        return;
    }
    if (_atlas) {
        // Done once, before the effect loop, so that the copies and the original use the same page
        // and coordinates.
        RedirectToAtlas();
    }
    const Color tint = graphic.StateTint();
    _glows = graphic.Glows();
    _effects.clear();
    for (const auto& component : node._components) {
        if (component->_effect && component->IsActiveAndEnabled()) {
            _effects.push_back(component->_effect);
        }
    }
    // Effect copies first, so they lie beneath; the last-added effect lies lowest.
    for (auto it = _effects.rbegin(); it != _effects.rend(); ++it) {
        const Shadow& effect = **it;
        const Color effectColor = effect.EffectColor();
        for (const Vector2 offset : effect.CopyOffsets()) {
            for (const LocalQuad& quad : _quads) {
                Color color = effectColor;
                // An effect alpha of 0.5 over a quad alpha of 0.5 starts the copy at 0.25, before
                // tint and node alpha apply.
                if (effect.UseGraphicAlpha()) {
                    color.a *= quad.color.a;
                }
                color = color * tint;
                color.a *= alpha;
                Emit(toCanvas, quad.rect, offset, quad, color, clip);
            }
        }
    }
    for (const LocalQuad& quad : _quads) {
        Color color = quad.color * tint;
        color.a *= alpha;
        Emit(toCanvas, quad.rect, Vector2{}, quad, color, clip);
    }
}

void DrawWalker::RedirectToAtlas() {
    for (LocalQuad& quad : _quads) {
        if (!quad.texture) {
            // Every corner at the white region's centre samples pure white.
            const AtlasRegion& white = _atlas->White();
            quad.uv = white.PageUv({0.5f, 0.5f, 0.0f, 0.0f});
            quad.texture = white.page;
        } else if (const AtlasRegion* region = _atlas->Place(*quad.texture)) {
            // The page coordinates are derived from the quad's old ones, so a quad must pass
            // through here only once. If Place returns null, the quad keeps its own texture and
            // coordinates.
            quad.uv = region->PageUv(quad.uv);
            quad.texture = region->page;
        }
    }
}

void DrawWalker::Emit(const Transform2D& toCanvas, const Rect& rect, Vector2 offset, const LocalQuad& quad,
                      Color color, const std::optional<ClipRect>& clip) {
    if (color.a <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) {
        return;
    }
    // An affine map sends the rectangle to a parallelogram: one corner plus two edges.
    const Vector2 origin = toCanvas.Apply({rect.XMin() + offset.x, rect.YMin() + offset.y}) * _scale;
    // Edges use only the linear part of the transform, as the translation is already in origin.
    // With no rotation, a width of 50 at scale 2 gives (100, 0).
    const Vector2 alongX = Vector2{toCanvas.a, toCanvas.b} * (rect.width * _scale);
    const Vector2 alongY = Vector2{toCanvas.c, toCanvas.d} * (rect.height * _scale);
    // The cross product is the parallelogram's signed area in square pixels. Taking its magnitude
    // keeps mirrored nodes, whose area is negative.
    if (std::fabs(alongX.x * alongY.y - alongX.y * alongY.x) < 1e-6f) {
        return; // scaled or squashed to nothing
    }
    const std::array<Vector2, 4> corners{origin, origin + alongX, origin + alongX + alongY, origin + alongY};
    _out->AddQuad(quad.texture, clip, corners, quad.uv, color, _glows);
}

std::optional<ClipRect> DrawWalker::ClipBounds(const Transform2D& toCanvas, const Rect& rect,
                                               const std::optional<ClipRect>& outer) const {
    // Under rotation any corner can be the extreme one, so all four are measured. A 100 by 100
    // square turned by 45 degrees yields a box about 141 wide.
    const Vector2 corners[4] = {
        toCanvas.Apply({rect.XMin(), rect.YMin()}), toCanvas.Apply({rect.XMax(), rect.YMin()}),
        toCanvas.Apply({rect.XMax(), rect.YMax()}), toCanvas.Apply({rect.XMin(), rect.YMax()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // Edges are rounded, not widths, so clips that share an edge still meet exactly. At scale 1,
    // edges 10.4 and 20.6 become 10 and 21, a width of 11.
    int x0 = static_cast<int>(std::lround(minX * _scale));
    int y0 = static_cast<int>(std::lround(minY * _scale));
    int x1 = static_cast<int>(std::lround(maxX * _scale));
    int y1 = static_cast<int>(std::lround(maxY * _scale));
    if (outer) {
        x0 = std::max(x0, outer->x);
        y0 = std::max(y0, outer->y);
        x1 = std::min(x1, outer->x + outer->width);
        y1 = std::min(y1, outer->y + outer->height);
    }
    // Clips that do not overlap would give a negative size: 0 to 50 inside 80 to 100 leaves x0 at
    // 80 and x1 at 50. Clamping makes that zero, which Walk takes as a sign to skip the children.
    return ClipRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

} // namespace Zarvek::Platform
