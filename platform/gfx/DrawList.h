#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Rect.h"
#include "platform/base/Vector2.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

// A scissor rectangle in whole window pixels, lower-left origin.
struct ClipRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr bool operator==(const ClipRect&) const = default;
};

// One corner of a quad: window pixels (lower-left origin, y up), texture coordinates, a
// straight-alpha colour (tint already multiplied by every group fader above the graphic),
// and 1 where the quad may feed the bloom, 0 where it only covers what lies beneath.
struct DrawVertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    float glow = 1.0f;
};

// A run of consecutive quads that share one texture and one clip: one draw call.
struct DrawCommand {
    const Texture* texture = nullptr; // nullptr draws untextured (white times vertex colour)
    std::optional<ClipRect> clip;
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
};

// What the scene hands the renderer each frame: quads in draw order (later over earlier),
// merged into one command while texture and clip stay the same. Clear() keeps the memory,
// so a steady frame allocates nothing.
class DrawList {
public:
    // Corners in the order lower-left, lower-right, upper-right, upper-left; `uv` maps
    // its lower-left to the first corner and its upper-right to the third.
    void AddQuad(const Texture* texture, const std::optional<ClipRect>& clip,
                 const std::array<Vector2, 4>& corners, const Rect& uv, Color color, bool glows = true);
    void Clear();

    std::span<const DrawVertex> Vertices() const { return _vertices; }
    std::span<const DrawCommand> Commands() const { return _commands; }
    std::size_t QuadCount() const { return _vertices.size() / 4; }

private:
    std::vector<DrawVertex> _vertices;
    std::vector<DrawCommand> _commands;
};

} // namespace Zarvek::Platform
