#include "platform/audio/AudioDevice.h"

#include <SDL2/SDL.h>

#include <span>

// The desktop's audio output: an SDL device whose callback thread pulls the mix.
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

void AudioDevice::Callback(void* self, unsigned char* stream, int length) {
    auto& device = *static_cast<AudioDevice*>(self);
    const std::span<float> out(reinterpret_cast<float*>(stream),
                               static_cast<std::size_t>(length) / sizeof(float));
    std::lock_guard lock(device._mutex);
    device._mixer.Mix(out, device._channels);
}

} // namespace Zarvek::Platform
