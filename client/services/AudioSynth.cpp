/*
 * Computes the game's sound effects and music loop as sample buffers, with no audio files
 * involved. Each builder passes a length and a fill function to Render, which hands over a zeroed
 * buffer; the fill then adds decaying sine notes, a chirp or a drone on top of one another. No
 * state is kept between calls, and sums are not clamped, so the amplitudes of overlapping sounds
 * have to leave room for each other.
 */
#include "client/services/AudioSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace Zarvek::Client::Services {

namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float Rate = static_cast<float>(AudioSynth::SampleRate);

} // namespace

int AudioSynth::SampleCount(float seconds) {
    // Kept in a float variable so no wider intermediate can change the truncation.
    const float product = seconds * Rate;
    return static_cast<int>(product);
}

// At least one sample is allocated, so even a zero or negative length gives a non-empty clip.
SynthClip AudioSynth::Render(std::string name, float seconds, const Fill& fill) {
    SynthClip clip{std::move(name),
                   std::vector<float>(static_cast<std::size_t>(std::max(1, SampleCount(seconds))))};
    fill(clip.Samples);
    return clip;
}

// Mixes into what is already there and clips to the buffer at both ends; a negative start drops
// the note's head without shifting its phase.
void AudioSynth::Note(std::span<float> buffer, int start, float freq, float seconds, float amp, float decay) {
    const int end = std::min(static_cast<int>(buffer.size()), start + SampleCount(seconds));
    for (int i = std::max(start, 0); i < end; ++i) {
        const float t = static_cast<float>(i - start) / Rate;
        // The second factor raises the note from zero within a few milliseconds, avoiding a click
        // at its onset.
        const float envelope = std::exp(-t * decay) * (1.0f - std::exp(-500.0f * t));
        buffer[static_cast<std::size_t>(i)] += std::sin(TwoPi * freq * t) * amp * envelope;
    }
}

float AudioSynth::Drone(int j) {
    // 691.1504 is 2π × 110, a 110 Hz hum: 7.2 s holds exactly 792 cycles, so it joins smoothly
    // where the music loops.
    return 0.03f * std::sin(static_cast<float>(j) / Rate * 691.1504f);
}

SynthClip AudioSynth::BuildTap() {
    return Render("tap", 0.06f, [](std::span<float> buf) { Note(buf, 0, 680.0f, 0.06f, 0.22f, 45.0f); });
}

SynthClip AudioSynth::BuildPlace() {
    return Render("place", 0.12f, [](std::span<float> buf) {
        Note(buf, 0, 240.0f, 0.12f, 0.28f, 24.0f);
        Note(buf, 0, 360.0f, 0.10f, 0.13f, 30.0f);
    });
}

SynthClip AudioSynth::BuildCapture() {
    return Render("capture", 0.34f, [](std::span<float> buf) {
        // The frequency multiplies t directly (no phase accumulation), which is what makes
        // the chirp climb from 280 Hz to about 1240 Hz.
        for (std::size_t i = 0; i < buf.size(); ++i) {
            const float t = static_cast<float>(i) / Rate;
            const float p = std::clamp(t / 0.34f, 0.0f, 1.0f);
            buf[i] += std::exp(-9.0f * t) * 0.24f * std::sin(TwoPi * (280.0f + 480.0f * p) * t);
        }
        Note(buf, 2205, 1180.0f, 0.2f, 0.11f, 14.0f);
    });
}

SynthClip AudioSynth::BuildWin() {
    static constexpr std::array<float, 4> Arpeggio{440.0f, 523.25f, 659.25f, 880.0f};
    return Render("win", 0.7f, [](std::span<float> buf) {
        for (int k = 0; k < static_cast<int>(Arpeggio.size()); ++k) {
            // Starts are 0.1 s apart at 44100 Hz; the fourth begins at 0.3 s and ends with the
            // clip at 0.7 s.
            Note(buf, k * 4410, Arpeggio[static_cast<std::size_t>(k)], 0.4f, 0.2f, 6.5f);
        }
    });
}

SynthClip AudioSynth::BuildMusic() {
    static constexpr std::array<float, 8> Phrase{220.0f, 261.63f, 293.66f, 329.63f,
                                                 392.0f, 440.0f,  392.0f,  329.63f};
    return Render("music", 7.2f, [](std::span<float> buf) {
        // The phrase twice, a note every 0.45 s, each 1.05 spacings long so they overlap
        // slightly; the last one runs into the end of the loop.
        for (int k = 0; k < 16; ++k) {
            Note(buf, k * 19845, Phrase[static_cast<std::size_t>(k % 8)], 0.4725f, 0.085f, 5.5f);
        }
        for (std::size_t j = 0; j < buf.size(); ++j) {
            buf[j] += Drone(static_cast<int>(j));
        }
    });
}

} // namespace Zarvek::Client::Services
