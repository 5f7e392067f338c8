#pragma once

#include <cmath>
#include <numbers>

#include "platform/base/Vector2.h"

namespace Zarvek::Platform {

// A 2D affine map p -> (a*x + c*y + tx, b*x + d*y + ty): a node's placement, rotation
// and scale about its pivot, composed down the tree to reach canvas units. The draw
// walker and hit testing use it; layout never does (scale and rotation do not lay out).
struct Transform2D {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static constexpr Transform2D Identity() { return {}; }

    // Translation to `origin`, then a counter-clockwise rotation in degrees, then a scale.
    static Transform2D FromPlacement(Vector2 origin, float rotationDegrees, float scaleX, float scaleY) {
        Transform2D t;
        float cosA = 1.0f;
        float sinA = 0.0f;
        if (rotationDegrees != 0.0f) {
            const float radians = rotationDegrees * (std::numbers::pi_v<float> / 180.0f);
            cosA = std::cos(radians);
            sinA = std::sin(radians);
        }
        t.a = cosA * scaleX;
        t.b = sinA * scaleX;
        t.c = -sinA * scaleY;
        t.d = cosA * scaleY;
        t.tx = origin.x;
        t.ty = origin.y;
        return t;
    }

    constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    // This map after `inner`: (this * inner)(p) = this(inner(p)).
    constexpr Transform2D operator*(const Transform2D& inner) const {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }

    constexpr float Determinant() const { return a * d - b * c; }

    // The inverse map; a degenerate map (a zero scale) has none and returns false.
    bool Invert(Transform2D& out) const {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f) {
            return false;
        }
        const float inv = 1.0f / det;
        out.a = d * inv;
        out.b = -b * inv;
        out.c = -c * inv;
        out.d = a * inv;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
};

} // namespace Zarvek::Platform
