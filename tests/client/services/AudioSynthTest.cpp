/*
 * Checks the generated sounds as plain sample buffers, without a device. Each clip is a sample
 * count turned into a zeroed buffer and filled by adding notes, so the tests go from the count,
 * through Render and Note, to the finished clips. Win and music are then checked at their ends,
 * where a wrong length would be heard as a cut or a click.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "client/services/AudioSynth.h"

namespace Zarvek::Client::Services {
namespace {

// Measures the distance from zero, so a deep negative swing counts as much as a positive one.
float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (const float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

// The lengths are seconds times 44100: 2646 is 0.06 s, 14994 is 0.34 s and 317520 is 7.2 s.
TEST(AudioSynthTest, EveryClipHasItsNameLengthAndStaysWithinFullScale) {
    const struct {
        std::function<SynthClip()> Build;
        const char* Name;
        std::size_t Samples;
    } cases[] = {
        {AudioSynth::BuildTap, "tap", 2646},          {AudioSynth::BuildPlace, "place", 5292},
        {AudioSynth::BuildCapture, "capture", 14994}, {AudioSynth::BuildWin, "win", 30870},
        {AudioSynth::BuildMusic, "music", 317520},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const SynthClip clip = c.Build();
        EXPECT_EQ(clip.Name, c.Name);
        EXPECT_EQ(clip.Samples.size(), c.Samples);
        const float peak = Peak(clip.Samples);
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.05f) << "audible";
        // Peak cannot see a NaN, because std::max keeps its first argument when the comparison
        // fails, so finiteness needs a check of its own.
        EXPECT_TRUE(
            std::all_of(clip.Samples.begin(), clip.Samples.end(), [](float s) { return std::isfinite(s); }));
    }
}

TEST(AudioSynthTest, SampleCountTruncatesTheSinglePrecisionProduct) {
    // In double precision 0.06 * 44100 truncates to 2645; the float product rounds up first.
    EXPECT_EQ(AudioSynth::SampleCount(0.06f), 2646);
    // The product is 20837.25, so the fraction is dropped.
    EXPECT_EQ(AudioSynth::SampleCount(0.4725f), 20837);
    EXPECT_EQ(AudioSynth::SampleCount(0.0f), 0);
}

TEST(AudioSynthTest, RenderAlwaysHandsFillAtLeastOneZeroedSample) {
    std::size_t seen = 0;
    // Starts at a value the buffer must not hold, so the 0 below proves that the fill ran and read
    // it.
    float first = -1.0f;
    const SynthClip clip = AudioSynth::Render("blip", 0.0f, [&](std::span<float> buf) {
        seen = buf.size();
        first = buf[0];
    });
    EXPECT_EQ(seen, 1u);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(clip.Name, "blip");
    EXPECT_EQ(clip.Samples.size(), 1u);
}

TEST(AudioSynthTest, NoteAddsFromItsStartAndStopsAtItsEndOrTheBuffers) {
    std::vector<float> buf(1000, 0.5f);
    AudioSynth::Note(buf, 100, 440.0f, 0.01f, 0.3f, 5.0f); // 441 samples: 100..540
    EXPECT_EQ(buf[99], 0.5f);
    EXPECT_EQ(buf[100], 0.5f) << "the attack starts from silence";
    EXPECT_NE(buf[300], 0.5f);
    EXPECT_NE(buf[540], 0.5f);
    EXPECT_EQ(buf[541], 0.5f);

    std::vector<float> tail(200, 0.0f);
    AudioSynth::Note(tail, 150, 440.0f, 1.0f, 0.3f, 5.0f); // cut off by the end of the buffer
    EXPECT_NE(tail[199], 0.0f);

    std::vector<float> untouched(100, 0.0f);
    // Two notes that add nothing: one starts right at the buffer's end, the other has zero length.
    AudioSynth::Note(untouched, 100, 440.0f, 1.0f, 0.3f, 5.0f);
    AudioSynth::Note(untouched, 10, 440.0f, 0.0f, 0.3f, 5.0f);
    EXPECT_EQ(Peak(untouched), 0.0f);
}

// The last note starts at 3 * 4410 = 13230 and lasts 0.4 s, or 17640 samples: together 30870, the
// clip's length.
TEST(AudioSynthTest, WinsLastNoteEndsExactlyAtTheClipsEnd) {
    const SynthClip win = AudioSynth::BuildWin();
    // The same four notes in a longer buffer: nothing may sound past the clip's length.
    std::vector<float> longer(40000, 0.0f);
    const float notes[] = {440.0f, 523.25f, 659.25f, 880.0f};
    for (int k = 0; k < 4; ++k) {
        AudioSynth::Note(longer, k * 4410, notes[k], 0.4f, 0.2f, 6.5f);
    }
    ASSERT_EQ(win.Samples.size(), 30870u);
    EXPECT_TRUE(std::equal(win.Samples.begin(), win.Samples.end(), longer.begin()));
    EXPECT_NE(longer[30869], 0.0f);
    EXPECT_TRUE(std::all_of(longer.begin() + 30870, longer.end(), [](float s) { return s == 0.0f; }));
}

TEST(AudioSynthTest, MusicLoopsWithoutAClick) {
    const SynthClip music = AudioSynth::BuildMusic();
    const int n = static_cast<int>(music.Samples.size());
    // The drone completes whole cycles: its value and slope after the last sample continue
    // into the first.
    EXPECT_NEAR(AudioSynth::Drone(n), AudioSynth::Drone(0), 2e-5f);
    EXPECT_NEAR(AudioSynth::Drone(n) - AudioSynth::Drone(n - 1), AudioSynth::Drone(1) - AudioSynth::Drone(0),
                2e-5f);
    // The last note has nearly died away by the loop point, so the seam is quiet.
    for (int j = n - 441; j < n; ++j) {
        // Taking the drone away leaves the notes, here over the last 441 samples, or 10 ms.
        ASSERT_LT(std::abs(music.Samples[static_cast<std::size_t>(j)] - AudioSynth::Drone(j)), 0.01f) << j;
    }
    EXPECT_EQ(music.Samples[0], 0.0f);
    EXPECT_LT(std::abs(music.Samples.back() - music.Samples.front()), 0.01f);
}

} // namespace
} // namespace Zarvek::Client::Services
