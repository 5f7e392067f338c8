#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gfx/DrawList.h"

namespace Zarvek::Platform {

// What a draw list showed when it was last recorded: its vertices, its commands, and the
// identity and version of every texture they drew from. Two lists that match draw the same
// picture, so a host that presented the recorded one may skip drawing the new one. The
// textures are remembered by id and version, never dereferenced later: a texture destroyed
// since simply stops matching.
class DrawListSnapshot {
public:
    // Records `list` and says whether it differs from what was recorded before; the first
    // call always reports a change.
    bool Update(const DrawList& list);
    // Forgets the recorded picture, so the next Update reports a change.
    void Reset();

private:
    struct RecordedCommand {
        std::uint64_t textureId = 0;
        std::uint64_t textureVersion = 0;
        std::optional<ClipRect> clip;
        std::uint32_t firstQuad = 0;
        std::uint32_t quadCount = 0;

        bool operator==(const RecordedCommand&) const = default;
    };

    static RecordedCommand Record(const DrawCommand& command);
    bool Matches(const DrawList& list) const;

    std::vector<DrawVertex> _vertices;
    std::vector<RecordedCommand> _commands;
    bool _recorded = false;
};

} // namespace Zarvek::Platform
