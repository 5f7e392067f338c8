#include "platform/gfx/DrawListSnapshot.h"

#include <algorithm>
#include <cstring>

namespace Zarvek::Platform {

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
    _vertices.assign(list.Vertices().begin(), list.Vertices().end());
    _commands.clear();
    for (const DrawCommand& command : list.Commands()) {
        _commands.push_back(Record(command));
    }
    _recorded = true;
    return true;
}

void DrawListSnapshot::Reset() {
    _recorded = false;
}

} // namespace Zarvek::Platform
