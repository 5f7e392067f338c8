#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/VoiceHandle.h"

namespace Zarvek::Platform {

// A source that plays one clip over and over without a gap: after the clip's last sample
// comes its first. The audio manager keeps one for the music. Play() starts from the
// beginning (also when already playing); Stop() ends it, and the next Play() starts from
// the beginning again. The global pause halts it and resumes it where it stopped, and it
// counts as playing meanwhile. The device must outlive it.
class LoopSource {
public:
    explicit LoopSource(AudioDevice& device, float volume = 1.0f);
    ~LoopSource();
    LoopSource(const LoopSource&) = delete;
    LoopSource& operator=(const LoopSource&) = delete;

    // Giving a different clip stops the one playing.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
    void SetVolume(float volume);
    float Volume() const { return _volume; }

    // Without a clip (or with an empty one) nothing plays and IsPlaying() stays false.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // The sample of the clip that plays next; 0 when stopped.
    std::size_t Position() const;

private:
    AudioDevice& _device;
    AudioMixer::SourceId _source;
    std::shared_ptr<const AudioClip> _clip;
    VoiceHandle _voice;
    float _volume;
};

} // namespace Zarvek::Platform
