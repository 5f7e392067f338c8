#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Zarvek::Platform {

// A sound ready to play: mono float samples at SampleRate and a name for diagnostics.
// Immutable once made and always handled as shared_ptr<const AudioClip>, so the audio
// callback can read it while the main thread lets go of it; the mixer keeps the last
// reference until the main thread collects finished voices, so no clip is ever freed on
// the callback thread.
class AudioClip {
public:
    static constexpr int SampleRate = 44100;

    static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples);

    const std::string& Name() const { return _name; }
    std::span<const float> Samples() const { return _samples; }
    std::size_t SampleCount() const { return _samples.size(); }
    double DurationSeconds() const { return static_cast<double>(_samples.size()) / SampleRate; }

    AudioClip(std::string name, std::vector<float> samples);

private:
    std::string _name;
    std::vector<float> _samples;
};

} // namespace Zarvek::Platform
