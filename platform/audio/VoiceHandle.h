#pragma once

#include <cstdint>

namespace Zarvek::Platform {

// Names one play of a clip inside AudioMixer: the voice slot and that slot's generation,
// so a handle kept after its voice ended (and the slot was reused) reports "not active"
// instead of reaching the newer sound. Held by LoopSource; a default handle names nothing.
struct VoiceHandle {
    static constexpr std::uint32_t NoSlot = 0xFFFFFFFFu;

    std::uint32_t slot = NoSlot;
    std::uint32_t generation = 0;

    constexpr bool IsValid() const { return slot != NoSlot; }
    constexpr bool operator==(const VoiceHandle&) const = default;
};

} // namespace Zarvek::Platform
