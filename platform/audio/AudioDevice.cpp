/*
 * Puts the mutex around the mixer for the main thread's calls. Changes go through Locked, which
 * also collects the clips of ended voices and frees them once the lock is released. Queries take
 * the lock themselves and collect nothing, so ended clips stay in memory until the next change.
 */
#include "platform/audio/AudioDevice.h"

#include <span>
#include <utility>

namespace Zarvek::Platform {

double AudioDevice::BufferSeconds() const {
    return IsOpen() ? static_cast<double>(_bufferFrames) / AudioClip::SampleRate : 0.0;
}

template <typename Change> auto AudioDevice::Locked(Change&& change) {
    // Declared before the lock, so it runs after the lock is let go: the clips of ended
    // voices are freed here on the main thread while the callback is free to mix.
    struct FreeAfterUnlock {
        std::vector<std::shared_ptr<const AudioClip>>& clips;
        // Clearing keeps the vector's capacity, so later collections can reuse it without
        // allocating under the lock.
        ~FreeAfterUnlock() { clips.clear(); }
    } freeAfterUnlock{_released};
    std::lock_guard lock(_mutex);
    // Collecting first means Play finds inactive slots already emptied and does not free an ended
    // clip when it assigns the new one. A voice stopped by this very change is collected by the
    // next one.
    _mixer.ReleaseFinished(_released);
    return change(_mixer);
}

void AudioDevice::SetPaused(bool paused) {
    Locked([paused](AudioMixer& m) { m.SetPaused(paused); });
}

bool AudioDevice::IsPaused() const {
    std::lock_guard lock(_mutex);
    return _mixer.IsPaused();
}

AudioMixer::SourceId AudioDevice::AddSource(float volume) {
    return Locked([volume](AudioMixer& m) { return m.AddSource(volume); });
}

void AudioDevice::RemoveSource(AudioMixer::SourceId source) {
    Locked([source](AudioMixer& m) { m.RemoveSource(source); });
}

void AudioDevice::SetSourceVolume(AudioMixer::SourceId source, float volume) {
    Locked([source, volume](AudioMixer& m) { m.SetSourceVolume(source, volume); });
}

VoiceHandle AudioDevice::Play(AudioMixer::SourceId source, std::shared_ptr<const AudioClip> clip,
                              float volume, bool loop) {
    // Moving out of the captured parameter works because the lambda runs once, before this call
    // returns.
    return Locked([&](AudioMixer& m) { return m.Play(source, std::move(clip), volume, loop); });
}

void AudioDevice::Stop(VoiceHandle voice) {
    Locked([voice](AudioMixer& m) { m.Stop(voice); });
}

void AudioDevice::StopSource(AudioMixer::SourceId source) {
    Locked([source](AudioMixer& m) { m.StopSource(source); });
}

bool AudioDevice::IsActive(VoiceHandle voice) const {
    std::lock_guard lock(_mutex);
    return _mixer.IsActive(voice);
}

std::size_t AudioDevice::ActiveVoiceCount(AudioMixer::SourceId source) const {
    std::lock_guard lock(_mutex);
    return _mixer.ActiveVoiceCount(source);
}

std::size_t AudioDevice::Position(VoiceHandle voice) const {
    std::lock_guard lock(_mutex);
    return _mixer.Position(voice);
}

} // namespace Zarvek::Platform
