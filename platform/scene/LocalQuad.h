#pragma once

#include "platform/base/Color.h"
#include "platform/base/Rect.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

// One axis-aligned quad of a graphic in its node's own space (origin at the pivot):
// where it goes, which part of which texture it shows (null texture: untextured) and its
// colour before the control's state tint and the faders above. Graphics fill these; the
// draw walker turns them into window-pixel quads.
struct LocalQuad {
    Rect rect;
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
    const Texture* texture = nullptr;
    Color color;
};

} // namespace Zarvek::Platform
