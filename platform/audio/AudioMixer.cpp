/*
 * Mixes mono clips from a fixed set of voices into interleaved output. Play fills a voice slot and
 * returns a handle, Mix advances the active voices, and Stop or the end of a clip merely marks a
 * voice inactive. Its clip reference stays in the slot until ReleaseFinished hands it over or Play
 * reuses the slot, so mixing frees nothing. The class has no locking of its own, so calls from
 * different threads must be serialised by the owner.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Zarvek::Platform {

namespace {

// fmax/fmin return the number when the other operand is NaN, so a broken sample or volume
// becomes a clipped sample instead of reaching the device as NaN.
float ClampSample(float v) {
    return std::fmin(std::fmax(v, -1.0f), 1.0f);
}

} // namespace

// At least one voice exists even for a capacity of 0. The vector is not resized afterwards, so
// slot numbers in handles stay in range.
AudioMixer::AudioMixer(std::size_t voiceCapacity) : _voices(std::max<std::size_t>(1, voiceCapacity)) {
    _sources.reserve(16);
}

AudioMixer::SourceId AudioMixer::AddSource(float volume) {
    // Ids of removed sources are reused, lowest first, so a caller must drop an id once it has
    // removed the source.
    for (std::size_t i = 0; i < _sources.size(); ++i) {
        if (!_sources[i].inUse) {
            _sources[i] = {volume, true};
            return static_cast<SourceId>(i);
        }
    }
    _sources.push_back({volume, true});
    return static_cast<SourceId>(_sources.size() - 1);
}

void AudioMixer::RemoveSource(SourceId source) {
    if (source < _sources.size()) {
        // Voices must stop before the id is freed, or they would carry on under the next source
        // given the same id.
        StopSource(source);
        _sources[source].inUse = false;
    }
}

void AudioMixer::SetSourceVolume(SourceId source, float volume) {
    if (source < _sources.size()) {
        _sources[source].volume = volume;
    }
}

VoiceHandle AudioMixer::Play(SourceId source, std::shared_ptr<const AudioClip> clip, float volume,
                             bool loop) {
    // An empty clip must be refused here: looped, it would keep MixVoice spinning without filling
    // a frame.
    if (!clip || clip->SampleCount() == 0 || source >= _sources.size() || !_sources[source].inUse) {
        return {};
    }
    const std::size_t slot = ChooseSlot();
    if (slot == _voices.size()) {
        return {};
    }
    Voice& voice = _voices[slot];
    voice.clip = std::move(clip);
    voice.position = 0;
    voice.volume = volume;
    voice.source = source;
    voice.order = _nextOrder++;
    voice.loop = loop;
    voice.active = true;
    // The new generation makes handles to the slot's previous voice stale, so they cannot stop or
    // query this one.
    ++voice.generation;
    return {static_cast<std::uint32_t>(slot), voice.generation};
}

// Prefers the first inactive slot, else steals the oldest one-shot. With a one-shot of order 5, a
// loop of order 3 and a one-shot of order 4, the third slot is taken. Loops are not stolen, so if
// they fill every slot the result is the voice count, meaning none.
std::size_t AudioMixer::ChooseSlot() const {
    std::size_t oldest = _voices.size();
    for (std::size_t i = 0; i < _voices.size(); ++i) {
        const Voice& v = _voices[i];
        if (!v.active) {
            return i;
        }
        if (!v.loop && (oldest == _voices.size() || v.order < _voices[oldest].order)) {
            oldest = i;
        }
    }
    return oldest;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceHandle voice) const {
    if (!voice.IsValid() || voice.slot >= _voices.size()) {
        return nullptr;
    }
    const Voice& v = _voices[voice.slot];
    // A match may be a voice that has already ended, since the generation changes only on reuse;
    // callers that need a playing voice check active too.
    return v.generation == voice.generation ? &v : nullptr;
}

void AudioMixer::Stop(VoiceHandle voice) {
    if (Find(voice) != nullptr) {
        _voices[voice.slot].active = false;
    }
}

void AudioMixer::StopSource(SourceId source) {
    for (Voice& v : _voices) {
        if (v.active && v.source == source) {
            v.active = false;
        }
    }
}

bool AudioMixer::IsActive(VoiceHandle voice) const {
    const Voice* v = Find(voice);
    return v != nullptr && v->active;
}

std::size_t AudioMixer::ActiveVoiceCount(SourceId source) const {
    return static_cast<std::size_t>(std::count_if(
        _voices.begin(), _voices.end(), [source](const Voice& v) { return v.active && v.source == source; }));
}

std::size_t AudioMixer::ActiveVoiceCount() const {
    return static_cast<std::size_t>(
        std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.active; }));
}

std::size_t AudioMixer::Position(VoiceHandle voice) const {
    const Voice* v = Find(voice);
    return v != nullptr && v->active ? v->position : 0;
}

void AudioMixer::Mix(std::span<float> out, int channels) {
    std::fill(out.begin(), out.end(), 0.0f);
    const auto stride = static_cast<std::size_t>(std::max(1, channels));
    const std::size_t frames = out.size() / stride;
    // The buffer is already silent here, and leaving before the voices advance lets them resume at
    // the same sample after a pause.
    if (_paused || frames == 0) {
        return;
    }
    // Pass 1: every voice adds into the first channel of each frame.
    for (Voice& voice : _voices) {
        if (voice.active) {
            MixVoice(voice, out, frames, stride);
        }
    }
    // Pass 2: clamp the mono sum and copy it to the other channels.
    for (std::size_t f = 0; f < frames; ++f) {
        // Clamping waits until all voices are summed: 0.8 plus 0.7 becomes 1.0, while 0.8 plus 0.7
        // minus 0.6 passes as 0.9.
        const float v = ClampSample(out[f * stride]);
        for (std::size_t c = 0; c < stride; ++c) {
            out[f * stride + c] = v;
        }
    }
}

// Copies in runs that end at the buffer's or the clip's end, whichever is nearer. A looping
// 30-sample clip at position 20 fills 100 frames with runs of 10, 30, 30 and 30 and wraps to 0. A
// one-shot there adds 10 samples, goes inactive and leaves the other frames untouched.
void AudioMixer::MixVoice(Voice& voice, std::span<float> out, std::size_t frames,
                          std::size_t channels) const {
    const std::span<const float> samples = voice.clip->Samples();
    // The source volume is read afresh for each buffer, so a change is heard from the next mix on.
    const float gain = voice.volume * _sources[voice.source].volume;
    std::size_t position = voice.position;
    std::size_t frame = 0;
    while (frame < frames) {
        const std::size_t run = std::min(frames - frame, samples.size() - position);
        for (std::size_t k = 0; k < run; ++k) {
            out[(frame + k) * channels] += samples[position + k] * gain;
        }
        frame += run;
        position += run;
        if (position == samples.size()) {
            if (!voice.loop) {
                voice.active = false;
                break;
            }
            position = 0;
        }
    }
    voice.position = position;
}

// Moves the references out without dropping them, so the caller decides where the clips are freed.
// Emptied slots are skipped next time, and each reference is handed over once.
void AudioMixer::ReleaseFinished(std::vector<std::shared_ptr<const AudioClip>>& sink) {
    for (Voice& v : _voices) {
        if (!v.active && v.clip) {
            sink.push_back(std::move(v.clip));
            v.clip.reset();
        }
    }
}

} // namespace Zarvek::Platform
