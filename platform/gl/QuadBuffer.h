#pragma once

#include "platform/gl/GlApi.h"

#include <cstddef>
#include <span>

#include "platform/gfx/DrawList.h"

namespace Zarvek::Platform {

// The renderer's geometry on the GPU: one dynamic vertex buffer refilled each frame with
// the draw list's vertices, and a static index buffer of the quad pattern (0 1 2, 2 3 0
// per quad) that only grows when a frame has more quads than ever before. Bound through
// one vertex array, so a draw command is a single glDrawElements over its quads.
class QuadBuffer {
public:
    QuadBuffer();
    ~QuadBuffer();
    QuadBuffer(const QuadBuffer&) = delete;
    QuadBuffer& operator=(const QuadBuffer&) = delete;

    // Uploads the vertices (four per quad) and leaves the vertex array bound.
    void Upload(std::span<const DrawVertex> vertices);
    // Draws `quadCount` quads starting at quad `firstQuad` of the last upload.
    void Draw(std::uint32_t firstQuad, std::uint32_t quadCount) const;

private:
    void EnsureIndexCapacity(std::size_t quads);

    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    std::size_t _vertexCapacityBytes = 0;
    std::size_t _indexCapacityQuads = 0;
};

} // namespace Zarvek::Platform
