/*
 * Keeps quad geometry on the GPU and draws ranges of it. The constructor records the vertex layout
 * and the index buffer in one vertex array; each Upload binds that array, makes sure there are
 * enough indices and replaces the vertices. Draw binds nothing itself, so it relies on the array
 * Upload left bound. A current GL context is needed throughout, destruction included.
 */
#include "platform/gl/QuadBuffer.h"

#include <cstdint>
#include <vector>

namespace Zarvek::Platform {

namespace {

constexpr std::size_t InitialQuads = 1024;

// GL takes an offset into the bound buffer through a pointer parameter, hence the cast.
const void* ByteOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

} // namespace

QuadBuffer::QuadBuffer() {
    glGenVertexArrays(1, &_vertexArray);
    glGenBuffers(1, &_vertexBuffer);
    glGenBuffers(1, &_indexBuffer);
    glBindVertexArray(_vertexArray);
    // glVertexAttribPointer records whichever buffer is bound here at the time of the call, so
    // this bind must come first.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    constexpr auto stride = static_cast<GLsizei>(sizeof(DrawVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(DrawVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(DrawVertex, u)));
    glEnableVertexAttribArray(2);
    // Reads four floats from r on, so the three fields after r must stay adjacent floats.
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(DrawVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(DrawVertex, glow)));
    EnsureIndexCapacity(InitialQuads);
    glBindVertexArray(0);
}

QuadBuffer::~QuadBuffer() {
    glDeleteVertexArrays(1, &_vertexArray);
    glDeleteBuffers(1, &_vertexBuffer);
    glDeleteBuffers(1, &_indexBuffer);
}

void QuadBuffer::Upload(std::span<const DrawVertex> vertices) {
    glBindVertexArray(_vertexArray);
    EnsureIndexCapacity(vertices.size() / 4);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const std::size_t bytes = vertices.size_bytes();
    // Doubling leaves room, so slowly growing frames rarely change the size; it never shrinks.
    if (bytes > _vertexCapacityBytes) {
        _vertexCapacityBytes = bytes * 2;
    }
    // Re-specifying the store each frame lets the driver hand out fresh memory instead of
    // waiting for the GPU to finish reading last frame's vertices.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertexCapacityBytes), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    }
}

// Six indices per quad: Draw(2, 3) reads 18 indices from byte 2 * 6 * 4 = 48.
void QuadBuffer::Draw(std::uint32_t firstQuad, std::uint32_t quadCount) const {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quadCount * 6), GL_UNSIGNED_INT,
                   ByteOffset(static_cast<std::size_t>(firstQuad) * 6 * sizeof(std::uint32_t)));
}

void QuadBuffer::EnsureIndexCapacity(std::size_t quads) {
    if (quads <= _indexCapacityQuads) {
        return;
    }
    std::size_t capacity = _indexCapacityQuads == 0 ? InitialQuads : _indexCapacityQuads;
    // A request for 1500 quads after the initial 1024 gives 2048.
    while (capacity < quads) {
        capacity *= 2;
    }
    std::vector<std::uint32_t> indices(capacity * 6);
    for (std::size_t q = 0; q < capacity; ++q) {
        // Quad 2 has base 8 and fills slots 12 to 17 with 8 9 10 10 11 8.
        const auto base = static_cast<std::uint32_t>(q * 4);
        const std::size_t i = q * 6;
        indices[i + 0] = base + 0;
        indices[i + 1] = base + 1;
        indices[i + 2] = base + 2;
        indices[i + 3] = base + 2;
        indices[i + 4] = base + 3;
        indices[i + 5] = base + 0;
    }
    // The element buffer binding belongs to the vertex array, which the callers have bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    _indexCapacityQuads = capacity;
}

} // namespace Zarvek::Platform
