#pragma once

#include <string>
#include <vector>

namespace Zarvek::Client::Services {

// One synthesised sound: its name and its mono samples at the synthesiser's sample rate,
// in -1..1. Made once at start-up and turned into a playable clip by the audio manager.
struct SynthClip {
    std::string Name;
    std::vector<float> Samples;
};

} // namespace Zarvek::Client::Services
