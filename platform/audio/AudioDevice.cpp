#include "platform/audio/AudioDevice.h"

#include <SDL2/SDL.h>

#include <span>
#include <utility>

namespace Zarvek::Platform {

AudioDevice::AudioDevice(const AudioDeviceOptions& options) {
    _released.reserve(32);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;
    }
    _audioStarted = true;
    SDL_AudioSpec want{};
    want.freq = AudioClip::SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(options.channels == 1 ? 1 : 2);
    want.samples = static_cast<Uint16>(options.bufferFrames);
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Rate and format are fixed so clips play as they are; only the channel count may move.
    const char* name = options.deviceName.empty() ? nullptr : options.deviceName.c_str();
    _device = SDL_OpenAudioDevice(name, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (_device == 0) {
        return;
    }
    _channels = have.channels;
    _bufferFrames = have.samples;
    SDL_PauseAudioDevice(_device, 0);
}

AudioDevice::~AudioDevice() {
    // Closing waits for a running callback, so the mixer is never read after this.
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);
    }
    if (_audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

double AudioDevice::BufferSeconds() const {
    return IsOpen() ? static_cast<double>(_bufferFrames) / AudioClip::SampleRate : 0.0;
}

void AudioDevice::Callback(void* self, unsigned char* stream, int length) {
    auto& device = *static_cast<AudioDevice*>(self);
    const std::span<float> out(reinterpret_cast<float*>(stream),
                               static_cast<std::size_t>(length) / sizeof(float));
    std::lock_guard lock(device._mutex);
    device._mixer.Mix(out, device._channels);
}

template <typename Change> auto AudioDevice::Locked(Change&& change) {
    // Declared before the lock, so it runs after the lock is let go: the clips of ended
    // voices are freed here on the main thread while the callback is free to mix.
    struct FreeAfterUnlock {
        std::vector<std::shared_ptr<const AudioClip>>& clips;
        ~FreeAfterUnlock() { clips.clear(); }
    } freeAfterUnlock{_released};
    std::lock_guard lock(_mutex);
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
