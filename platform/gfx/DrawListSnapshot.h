#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gfx/DrawList.h"
#include "platform/gfx/PixelBox.h"

namespace Zarvek::Platform {

// What a draw list showed when it was last recorded: its vertices, its commands, and the
// identity and version of every texture they drew from. Two lists that match draw the same
// picture, so a host that presented the recorded one may skip drawing the new one. The
// textures are remembered by id and version, never dereferenced later: a texture destroyed
// since simply stops matching. The application uses it to tell a changed frame from an
// unchanged one; the renderer, to find the part of its kept frame that a new list repaints.
class DrawListSnapshot {
public:
    // Records `list` and says whether it differs from what was recorded before; the first
    // call always reports a change.
    bool Update(const DrawList& list);
    // Records `list` without comparing.
    void Store(const DrawList& list);
    // Forgets the recorded picture, so the next Update reports a change.
    void Reset();
    bool HasRecord() const { return _recorded; }

    // The pixels of a `width` x `height` frame where `list` may draw something else than
    // the recorded list did: the bounds (within their clips) of every quad of either list
    // between the run of quads both start with and the run both end with. Everything
    // outside is covered by the same quads in the same order, so it shows the same. Empty
    // when the lists match; the whole frame when nothing is recorded.
    PixelBox ChangedArea(const DrawList& list, int width, int height) const;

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
    // Where the quads [from, to) of the recorded list draw.
    PixelBox RecordedBounds(std::size_t from, std::size_t to) const;

    std::vector<DrawVertex> _vertices;
    std::vector<RecordedCommand> _commands;
    bool _recorded = false;
};

} // namespace Zarvek::Platform
