#pragma once

#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Rect.h"
#include "platform/scene/Component.h"
#include "platform/scene/LocalQuad.h"

namespace Zarvek::Platform {

// Something a node draws: an image or a label. It holds the colour (tint), the hit-test
// switch that lets pointer events find it, the state tint a control multiplies in (a
// button's pressed grey, for example) and whether the camera's bloom may take light from
// it. The draw walker asks it for its quads.
class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color color);
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool hitTest) { _raycastTarget = hitTest; }

    // Multiplied with the colour at drawing time; controls animate it, white otherwise.
    Color StateTint() const { return _stateTint; }
    void SetStateTint(Color tint) { _stateTint = tint; }

    // Whether bright parts of this graphic feed the bloom (on by default). Surfaces (panels,
    // cards, backgrounds) switch it off, so a light theme's pale panels do not glow while
    // the marks and effects drawn on them still do; a surface still hides the glow of what
    // lies beneath it.
    bool Glows() const { return _glows; }
    void SetGlows(bool glows) { _glows = glows; }

    // Appends the graphic's quads for a rectangle in its node's own space, drawn at
    // pixelsPerUnit window pixels per canvas unit.
    virtual void Populate(const Rect& rect, float pixelsPerUnit, std::vector<LocalQuad>& out) = 0;

protected:
    Graphic(Node& node, bool raycastTarget) : Component(node), _raycastTarget(raycastTarget) {}

    virtual void OnColorChanged() {}

private:
    Color _color = Color::White();
    Color _stateTint = Color::White();
    bool _raycastTarget;
    bool _glows = true;
};

} // namespace Zarvek::Platform
