#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/VoiceHandle.h"

namespace Zarvek::Platform {

// How AudioDevice asks the system (SDL, or the browser's Web Audio) for an output.
struct AudioDeviceOptions {
    // 1 or 2; the system may hand out another count, which the mix follows.
    int channels = 2;
    // Frames per callback: 1024 at 44100 Hz is 23 ms, well inside the 50 ms budget.
    int bufferFrames = 1024;
    // The system's default output when empty (desktop only).
    std::string deviceName;
};

// The audio output of the whole application: one AudioMixer behind a mutex, pulled by the
// output's callback (float32, 44100 Hz): SDL's audio thread on the desktop, Web Audio on the
// page's main thread in a browser. The main thread's calls hold the lock only
// to change a few voice fields; the callback holds it while it mixes one buffer and
// neither allocates nor frees. When no device opens (no sound card, the system refused) the
// object still works and keeps every voice's state, silently: the sources above it never
// see the difference. Create one early, before any source, and keep it for the run;
// OneShotSource and LoopSource refer to it. Every member but the callback is for the main
// thread only.
class AudioDevice {
public:
    explicit AudioDevice(const AudioDeviceOptions& options = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsOpen() const { return _device != 0; }
    int Channels() const { return _channels; }
    int BufferFrames() const { return _bufferFrames; }
    // The callback buffer's length in seconds; zero when no device is open.
    double BufferSeconds() const;

    // The global pause: every source halts and later resumes where it stopped.
    void SetPaused(bool paused);
    bool IsPaused() const;

    AudioMixer::SourceId AddSource(float volume);
    void RemoveSource(AudioMixer::SourceId source);
    void SetSourceVolume(AudioMixer::SourceId source, float volume);
    VoiceHandle Play(AudioMixer::SourceId source, std::shared_ptr<const AudioClip> clip, float volume,
                     bool loop);
    void Stop(VoiceHandle voice);
    void StopSource(AudioMixer::SourceId source);
    bool IsActive(VoiceHandle voice) const;
    std::size_t ActiveVoiceCount(AudioMixer::SourceId source) const;
    std::size_t Position(VoiceHandle voice) const;

private:
    static void Callback(void* self, unsigned char* stream, int length);
    // Runs `change` on the mixer under the lock, then frees finished clips outside it.
    template <typename Change> auto Locked(Change&& change);

    mutable std::mutex _mutex;
    AudioMixer _mixer;
    // Clips of ended voices on their way to being freed; main thread only.
    std::vector<std::shared_ptr<const AudioClip>> _released;
    unsigned _device = 0;
    int _channels = 0;
    int _bufferFrames = 0;
    bool _audioStarted = false;
};

} // namespace Zarvek::Platform
