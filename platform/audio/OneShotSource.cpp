/*
 * Plays effects under one device source id and keeps no voice handles, so stopping and counting
 * address the whole source.
 */
#include "platform/audio/OneShotSource.h"

#include <utility>

namespace Zarvek::Platform {

OneShotSource::OneShotSource(AudioDevice& device, float volume)
    : _device(device), _source(device.AddSource(volume)), _volume(volume) {}

OneShotSource::~OneShotSource() {
    _device.RemoveSource(_source);
}

void OneShotSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    // A scale of 0.5 on a source at volume 0.5 is mixed at 0.25.
    _device.Play(_source, std::move(clip), volumeScale, false);
}

void OneShotSource::SetVolume(float volume) {
    _volume = volume;
    _device.SetSourceVolume(_source, volume);
}

void OneShotSource::Stop() {
    _device.StopSource(_source);
}

std::size_t OneShotSource::ActivePlays() const {
    return _device.ActiveVoiceCount(_source);
}

} // namespace Zarvek::Platform
