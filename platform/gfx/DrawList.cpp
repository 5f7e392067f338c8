/*
 * Stores four vertices per quad and groups consecutive quads into commands that cover them in
 * order without gaps.
 */
#include "platform/gfx/DrawList.h"

namespace Zarvek::Platform {

void DrawList::AddQuad(const Texture* texture, const std::optional<ClipRect>& clip,
                       const std::array<Vector2, 4>& corners, const Rect& uv, Color color, bool glows) {
    const std::array<Vector2, 4> uvs{Vector2{uv.XMin(), uv.YMin()}, Vector2{uv.XMax(), uv.YMin()},
                                     Vector2{uv.XMax(), uv.YMax()}, Vector2{uv.XMin(), uv.YMax()}};
    const float glow = glows ? 1.0f : 0.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        _vertices.push_back(
            {corners[i].x, corners[i].y, uvs[i].x, uvs[i].y, color.r, color.g, color.b, color.a, glow});
    }
    // Only the last command may grow; joining an earlier one would break the draw order.
    if (!_commands.empty() && _commands.back().texture == texture && _commands.back().clip == clip) {
        ++_commands.back().quadCount;
        return;
    }
    // The new vertices are already counted here: the third quad makes 12, and 12 / 4 - 1 gives
    // index 2.
    const auto first = static_cast<std::uint32_t>(_vertices.size() / 4 - 1);
    _commands.push_back({texture, clip, first, 1});
}

void DrawList::Clear() {
    _vertices.clear();
    _commands.clear();
}

} // namespace Zarvek::Platform
