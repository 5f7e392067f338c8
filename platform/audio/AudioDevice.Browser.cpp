#include "platform/audio/AudioDevice.h"

#include <span>

// The browser's audio output: a Web Audio graph whose processing callback, on the page's main
// thread, pulls the mix (BrowserAudio.js). Browsers start audio only after a gesture, so the
// graph stays suspended (silent, every voice keeping its state) until the first tap or key.
namespace Zarvek::Platform {

extern "C" {
// The device's id (0: no Web Audio on this page); the script calls mix(self, buffer, bytes)
// for each buffer of interleaved float samples it needs.
unsigned zarvek_audio_open(int channels, int frames, void (*mix)(void*, unsigned char*, int), void* self);
int zarvek_audio_channels(unsigned device);
void zarvek_audio_close(unsigned device);
}

AudioDevice::AudioDevice(const AudioDeviceOptions& options) {
    _released.reserve(32);
    _device =
        zarvek_audio_open(options.channels == 1 ? 1 : 2, options.bufferFrames, &AudioDevice::Callback, this);
    if (_device == 0) {
        return;
    }
    _channels = zarvek_audio_channels(_device);
    _bufferFrames = options.bufferFrames;
}

AudioDevice::~AudioDevice() {
    // Detaches the callback first: the page's audio never reaches the mixer after this.
    if (_device != 0) {
        zarvek_audio_close(_device);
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
