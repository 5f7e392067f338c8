#include "platform/gfx/DrawListSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace Zarvek::Platform {

namespace {

constexpr std::size_t VerticesPerQuad = 4;

// Finds the command that holds a quad, stepping from the one it found last: the walks
// below go through the quads in order, forwards or backwards.
template <typename Command> class CommandCursor {
public:
    explicit CommandCursor(std::span<const Command> commands, bool fromEnd)
        : _commands(commands), _index(fromEnd && !commands.empty() ? commands.size() - 1 : 0) {}

    const Command& Holding(std::size_t quad) {
        while (_index + 1 < _commands.size() &&
               quad >= _commands[_index].firstQuad + _commands[_index].quadCount) {
            ++_index;
        }
        while (_index > 0 && quad < _commands[_index].firstQuad) {
            --_index;
        }
        return _commands[_index];
    }

private:
    std::span<const Command> _commands;
    std::size_t _index;
};

// Every pixel a quad can touch, inside its clip; empty for a collapsed clip, which hides it.
PixelBox QuadBounds(const DrawVertex* quad, const std::optional<ClipRect>& clip) {
    float x0 = quad[0].x, x1 = quad[0].x, y0 = quad[0].y, y1 = quad[0].y;
    for (std::size_t i = 1; i < VerticesPerQuad; ++i) {
        x0 = std::min(x0, quad[i].x);
        x1 = std::max(x1, quad[i].x);
        y0 = std::min(y0, quad[i].y);
        y1 = std::max(y1, quad[i].y);
    }
    // A pixel is covered when its centre is inside; one more each side is left for the
    // rounding of coordinates far from the origin.
    PixelBox box{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                 static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1};
    if (clip) {
        box = box.Intersect(PixelBox::FromClip(*clip));
    }
    return box.Empty() ? PixelBox{} : box;
}

} // namespace

DrawListSnapshot::RecordedCommand DrawListSnapshot::Record(const DrawCommand& command) {
    RecordedCommand recorded;
    if (command.texture) {
        recorded.textureId = command.texture->Id();
        recorded.textureVersion = command.texture->Version();
    }
    recorded.clip = command.clip;
    recorded.firstQuad = command.firstQuad;
    recorded.quadCount = command.quadCount;
    return recorded;
}

bool DrawListSnapshot::Matches(const DrawList& list) const {
    const auto vertices = list.Vertices();
    const auto commands = list.Commands();
    if (!_recorded || vertices.size() != _vertices.size() || commands.size() != _commands.size()) {
        return false;
    }
    // The vertices are plain floats written by the same code each frame, so equal pictures
    // have equal bytes; a byte compare is both exact and the cheapest test.
    if (!vertices.empty() && std::memcmp(vertices.data(), _vertices.data(), vertices.size_bytes()) != 0) {
        return false;
    }
    return std::equal(
        commands.begin(), commands.end(), _commands.begin(),
        [](const DrawCommand& now, const RecordedCommand& then) { return Record(now) == then; });
}

bool DrawListSnapshot::Update(const DrawList& list) {
    if (Matches(list)) {
        return false;
    }
    Store(list);
    return true;
}

void DrawListSnapshot::Store(const DrawList& list) {
    _vertices.assign(list.Vertices().begin(), list.Vertices().end());
    _commands.clear();
    for (const DrawCommand& command : list.Commands()) {
        _commands.push_back(Record(command));
    }
    _recorded = true;
}

PixelBox DrawListSnapshot::RecordedBounds(std::size_t from, std::size_t to) const {
    PixelBox box;
    CommandCursor<RecordedCommand> cursor(_commands, false);
    for (std::size_t q = from; q < to; ++q) {
        box = box.Union(QuadBounds(&_vertices[q * VerticesPerQuad], cursor.Holding(q).clip));
    }
    return box;
}

PixelBox DrawListSnapshot::ChangedArea(const DrawList& list, int width, int height) const {
    const PixelBox frame = PixelBox::Whole(width, height);
    if (!_recorded) {
        return frame;
    }
    const std::span<const DrawVertex> vertices = list.Vertices();
    const std::size_t newQuads = list.QuadCount();
    const std::size_t oldQuads = _vertices.size() / VerticesPerQuad;
    const std::size_t shorter = std::min(newQuads, oldQuads);

    const auto same = [&](std::size_t newQuad, const DrawCommand& now, std::size_t oldQuad,
                          const RecordedCommand& then) {
        const RecordedCommand recorded = Record(now);
        return recorded.textureId == then.textureId && recorded.textureVersion == then.textureVersion &&
               recorded.clip == then.clip &&
               std::memcmp(&vertices[newQuad * VerticesPerQuad], &_vertices[oldQuad * VerticesPerQuad],
                           VerticesPerQuad * sizeof(DrawVertex)) == 0;
    };

    // Pass 1: the quads both lists start with.
    std::size_t head = 0;
    {
        CommandCursor<DrawCommand> now(list.Commands(), false);
        CommandCursor<RecordedCommand> then(_commands, false);
        while (head < shorter && same(head, now.Holding(head), head, then.Holding(head))) {
            ++head;
        }
    }
    if (head == shorter && newQuads == oldQuads) {
        return {};
    }
    // Pass 2: the quads both end with, not reaching back into the first run.
    std::size_t tail = 0;
    {
        CommandCursor<DrawCommand> now(list.Commands(), true);
        CommandCursor<RecordedCommand> then(_commands, true);
        while (tail < shorter - head) {
            const std::size_t n = newQuads - 1 - tail;
            const std::size_t o = oldQuads - 1 - tail;
            if (!same(n, now.Holding(n), o, then.Holding(o))) {
                break;
            }
            ++tail;
        }
    }
    // Pass 3: where the quads in between draw, in the old list and in the new one.
    PixelBox box = RecordedBounds(head, oldQuads - tail);
    CommandCursor<DrawCommand> now(list.Commands(), false);
    for (std::size_t q = head; q < newQuads - tail; ++q) {
        box = box.Union(QuadBounds(&vertices[q * VerticesPerQuad], now.Holding(q).clip));
    }
    return box.Intersect(frame);
}

void DrawListSnapshot::Reset() {
    _recorded = false;
}

} // namespace Zarvek::Platform
