#pragma once

namespace Zarvek::Platform {

// One of nine placements inside a rectangle, for label text and for a layout group's children.
enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Horizontal fraction of the free space left of the content: 0, 0.5 or 1.
constexpr float HorizontalFraction(Alignment a) {
    switch (a) {
    case Alignment::UpperLeft:
    case Alignment::MiddleLeft:
    case Alignment::LowerLeft:
        return 0.0f;
    case Alignment::UpperCenter:
    case Alignment::MiddleCenter:
    case Alignment::LowerCenter:
        return 0.5f;
    default:
        return 1.0f;
    }
}

// Vertical fraction of the free space above the content: 0 (upper), 0.5 or 1 (lower).
constexpr float VerticalFractionFromTop(Alignment a) {
    switch (a) {
    case Alignment::UpperLeft:
    case Alignment::UpperCenter:
    case Alignment::UpperRight:
        return 0.0f;
    case Alignment::MiddleLeft:
    case Alignment::MiddleCenter:
    case Alignment::MiddleRight:
        return 0.5f;
    default:
        return 1.0f;
    }
}

} // namespace Zarvek::Platform
