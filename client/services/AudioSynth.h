#pragma once

#include <functional>
#include <span>
#include <string>

#include "client/services/SynthClip.h"

namespace Zarvek::Client::Services {

// Synthesises the game's sounds (tap, landing, capture, win fanfare and the music loop) from
// decaying sine notes, a chirp and a drone, so no sound file ships. Pure functions; the
// audio manager calls the builders once at start-up. Notes are mixed by plain addition,
// never normalised: the amplitudes are chosen so the sums stay within -1..1.
class AudioSynth {
public:
    static constexpr int SampleRate = 44100;

    using Fill = std::function<void(std::span<float> buffer)>;

    // Sample count of a clip lasting `seconds`: the product is taken in single precision on
    // purpose, so 0.06 s gives 2646 samples rather than 2645.
    static int SampleCount(float seconds);

    // A zeroed buffer of at least one sample, handed to fill, kept under the given name.
    static SynthClip Render(std::string name, float seconds, const Fill& fill);

    // Adds a sine at freq with a 2 ms attack and an exponential release of `decay` per
    // second, starting at sample `start` and cut off by the buffer's end.
    static void Note(std::span<float> buffer, int start, float freq, float seconds, float amp, float decay);

    // The music's 110 Hz undertone at sample j: exactly 792 cycles fit the loop, so it joins
    // seamlessly when the clip repeats.
    static float Drone(int j);

    static SynthClip BuildTap();
    static SynthClip BuildPlace();
    static SynthClip BuildCapture();
    static SynthClip BuildWin();
    static SynthClip BuildMusic();
};

} // namespace Zarvek::Client::Services
