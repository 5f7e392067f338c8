/*
 * Keeps alpha within 0..1; NaN and either infinity become 0, fully transparent.
 */
#include "platform/scene/GroupFader.h"

#include <algorithm>
#include <cmath>

namespace Zarvek::Platform {

void GroupFader::SetAlpha(float alpha) {
    _alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
}

} // namespace Zarvek::Platform
