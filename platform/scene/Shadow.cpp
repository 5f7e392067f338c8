/*
 * Stores the distance before calling the virtual UpdateOffsets, which reads it.
 */
#include "platform/scene/Shadow.h"

namespace Zarvek::Platform {

void Shadow::SetEffectDistance(Vector2 distance) {
    _distance = distance;
    UpdateOffsets();
}

} // namespace Zarvek::Platform
