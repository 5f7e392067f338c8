#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/VoiceHandle.h"

namespace Zarvek::Platform {

// The sum of every playing sound, with no device and no threads of its own, so it can be
// tested sample by sample. A voice plays one clip once or looped, at its own volume times
// its source's volume; Mix() adds the active voices into a buffer and clamps the sum to
// [-1, 1]. A global pause makes Mix() write silence and keeps every voice where it is.
// Voices live in a fixed set of slots made up front: when all are busy, a new play takes
// the slot of the one-shot that has played longest (loops are never cut short).
//
// Not thread-safe by itself: AudioDevice calls it under its lock from both the main thread
// and the device callback. Mix() neither allocates nor frees; a finished voice keeps its
// clip until the main thread calls ReleaseFinished().
class AudioMixer {
public:
    using SourceId = std::uint32_t;

    explicit AudioMixer(std::size_t voiceCapacity = 32);

    // A volume shared by a group of voices (one per OneShotSource or LoopSource).
    SourceId AddSource(float volume = 1.0f);
    // Stops the source's voices; the id may be handed out again.
    void RemoveSource(SourceId source);
    void SetSourceVolume(SourceId source, float volume);

    // Starts `clip` from its first sample. An empty clip or an unknown source plays
    // nothing and gives an invalid handle.
    VoiceHandle Play(SourceId source, std::shared_ptr<const AudioClip> clip, float volume, bool loop);
    void Stop(VoiceHandle voice);
    void StopSource(SourceId source);
    bool IsActive(VoiceHandle voice) const;
    std::size_t ActiveVoiceCount(SourceId source) const;
    std::size_t ActiveVoiceCount() const;
    // Samples of the voice's clip already played (for a loop, within the current round).
    std::size_t Position(VoiceHandle voice) const;

    void SetPaused(bool paused) { _paused = paused; }
    bool IsPaused() const { return _paused; }

    // Fills `out` (interleaved, `channels` per frame) with the mix: the mono sum goes to
    // every channel. Advances the voices unless paused.
    void Mix(std::span<float> out, int channels);
    // Moves the clips of ended voices into `sink`, so the caller frees them outside any
    // lock the audio callback waits for.
    void ReleaseFinished(std::vector<std::shared_ptr<const AudioClip>>& sink);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        std::size_t position = 0;
        float volume = 1.0f;
        SourceId source = 0;
        std::uint64_t order = 0;
        std::uint32_t generation = 0;
        bool loop = false;
        bool active = false;
    };
    struct Source {
        float volume = 1.0f;
        bool inUse = false;
    };

    const Voice* Find(VoiceHandle voice) const;
    std::size_t ChooseSlot() const;
    void MixVoice(Voice& voice, std::span<float> out, std::size_t frames, std::size_t channels) const;

    std::vector<Voice> _voices;
    std::vector<Source> _sources;
    std::uint64_t _nextOrder = 0;
    bool _paused = false;
};

} // namespace Zarvek::Platform
