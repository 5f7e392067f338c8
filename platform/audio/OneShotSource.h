#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"

namespace Zarvek::Platform {

// A source for sound effects: every PlayOneShot starts a new voice that overlaps whatever
// is already playing, at the source's volume times its own volume scale. The audio
// manager keeps one for all effects. The device must outlive it.
class OneShotSource {
public:
    explicit OneShotSource(AudioDevice& device, float volume = 1.0f);
    ~OneShotSource();
    OneShotSource(const OneShotSource&) = delete;
    OneShotSource& operator=(const OneShotSource&) = delete;

    // A missing or empty clip plays nothing.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    // Applies at once, also to the plays still sounding.
    void SetVolume(float volume);
    float Volume() const { return _volume; }
    // Ends every play of this source.
    void Stop();
    bool IsPlaying() const { return ActivePlays() > 0; }
    std::size_t ActivePlays() const;

private:
    AudioDevice& _device;
    AudioMixer::SourceId _source;
    float _volume;
};

} // namespace Zarvek::Platform
