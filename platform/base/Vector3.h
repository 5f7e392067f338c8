#pragma once

namespace Zarvek::Platform {

// A 3D vector; the UI only uses it for a node's local scale (x, y, z).
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    constexpr Vector3 operator*(float k) const { return {x * k, y * k, z * k}; }
    constexpr bool operator==(const Vector3&) const = default;
};

} // namespace Zarvek::Platform
