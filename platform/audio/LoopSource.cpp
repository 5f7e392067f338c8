/*
 * Forwards to the device under one source id, taken at construction and given back at destruction,
 * and remembers the handle of the single voice it started last.
 */
#include "platform/audio/LoopSource.h"

#include <utility>

namespace Zarvek::Platform {

LoopSource::LoopSource(AudioDevice& device, float volume)
    : _device(device), _source(device.AddSource(volume)), _volume(volume) {}

LoopSource::~LoopSource() {
    _device.RemoveSource(_source);
}

void LoopSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip != _clip) {
        Stop();
        _clip = std::move(clip);
    }
}

void LoopSource::SetVolume(float volume) {
    _volume = volume;
    _device.SetSourceVolume(_source, volume);
}

void LoopSource::Play() {
    // Without this the old voice would go on looping with its handle overwritten, and the two
    // would overlap.
    Stop();
    _voice = _device.Play(_source, _clip, 1.0f, true);
}

void LoopSource::Stop() {
    if (_voice.IsValid()) {
        _device.Stop(_voice);
        _voice = {};
    }
}

bool LoopSource::IsPlaying() const {
    return _device.IsActive(_voice);
}

std::size_t LoopSource::Position() const {
    return _device.Position(_voice);
}

} // namespace Zarvek::Platform
