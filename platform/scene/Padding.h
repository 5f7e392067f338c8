#pragma once

namespace Zarvek::Platform {

// Space a layout group keeps free inside its rectangle before placing children, in
// canvas units.
struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    constexpr float Horizontal() const { return left + right; }
    constexpr float Vertical() const { return top + bottom; }
    constexpr bool operator==(const Padding&) const = default;
};

} // namespace Zarvek::Platform
