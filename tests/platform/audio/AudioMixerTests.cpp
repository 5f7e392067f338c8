/*
 * Tests the mixer by calling Mix directly, so the number of frames is exact and no device is
 * involved. Sources carry a volume, plays on a source take up voices, and a handle names one voice
 * until it ends. Constant clips make sums easy to predict, while ramps show by their values which
 * sample was heard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace Zarvek::Platform {
namespace {

std::shared_ptr<const AudioClip> Constant(float value, std::size_t length, const char* name = "constant") {
    return AudioClip::Create(name, std::vector<float>(length, value));
}

// Sample i is (i + 1) / 100, so the values tell positions apart and none of them can pass for
// silence.
std::shared_ptr<const AudioClip> Ramp(std::size_t length) {
    std::vector<float> samples(length);
    for (std::size_t i = 0; i < length; ++i) {
        samples[i] = static_cast<float>(i + 1) / 100.0f;
    }
    return AudioClip::Create("ramp", std::move(samples));
}

std::vector<float> MixMono(AudioMixer& mixer, std::size_t frames) {
    // Filled with 99, far outside the output range, so a sample that Mix leaves unwritten shows
    // up.
    std::vector<float> out(frames, 99.0f);
    mixer.Mix(out, 1);
    return out;
}

// A mixer with one full-volume source, which most cases play through.
class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixer mixer;
    // Relies on the mixer being declared first, as members are initialised in that order.
    AudioMixer::SourceId source = mixer.AddSource(1.0f);
};

TEST_F(AudioMixerTest, SumsVoicesWithTheirVolumesAndTheSourceVolume) {
    mixer.Play(source, Constant(0.5f, 100), 0.4f, false);
    mixer.Play(source, Constant(-0.25f, 100), 1.0f, false);
    const AudioMixer::SourceId quiet = mixer.AddSource(0.5f);
    mixer.Play(quiet, Constant(0.2f, 100), 1.0f, false);

    const auto out = MixMono(mixer, 8);
    for (const float v : out) {
        // 0.2 - 0.25 + 0.1 = 0.05 for each frame.
        EXPECT_FLOAT_EQ(v, 0.5f * 0.4f - 0.25f + 0.2f * 0.5f);
    }

    // The play has already begun, so the volume must be applied at mixing time; without the quiet
    // source -0.05 is left.
    mixer.SetSourceVolume(quiet, 0.0f);
    EXPECT_FLOAT_EQ(MixMono(mixer, 1)[0], 0.5f * 0.4f - 0.25f) << "source volume applies to sounding plays";
}

TEST_F(AudioMixerTest, ClampsTheSumAtTheOutputOnly) {
    // Two constant clips summed, and the sample the clamp must give.
    struct Case {
        float a;
        float b;
        float expected;
    };
    // 1.5 with -0.9 gives 0.6; clamping each clip first would give 1.0 - 0.9 = 0.1. NaN must come
    // out as -1, a finite sample.
    for (const Case c : {Case{0.8f, 0.7f, 1.0f}, Case{-0.9f, -0.6f, -1.0f}, Case{0.9f, -0.6f, 0.3f},
                         Case{1.5f, -0.9f, 0.6f}, Case{NAN, 0.1f, -1.0f}}) {
        AudioMixer m;
        const auto s = m.AddSource();
        m.Play(s, Constant(c.a, 4), 1.0f, false);
        m.Play(s, Constant(c.b, 4), 1.0f, false);
        const auto out = MixMono(m, 4);
        EXPECT_FLOAT_EQ(out[0], c.expected) << c.a << " + " << c.b;
        EXPECT_TRUE(std::isfinite(out[3]));
    }
}

TEST_F(AudioMixerTest, AOneShotEndsAfterItsLastSampleAndThenIsSilent) {
    const auto clip = Ramp(5);
    const VoiceHandle voice = mixer.Play(source, clip, 1.0f, false);
    ASSERT_TRUE(mixer.IsActive(voice));

    // Three of the five samples go into this buffer; the next takes the last two and fills its
    // other two frames with zeros.
    const auto first = MixMono(mixer, 3);
    EXPECT_TRUE(mixer.IsActive(voice));
    const auto second = MixMono(mixer, 4);
    EXPECT_FLOAT_EQ(first[0], 0.01f);
    EXPECT_FLOAT_EQ(second[1], 0.05f);
    EXPECT_FLOAT_EQ(second[2], 0.0f);
    EXPECT_FLOAT_EQ(second[3], 0.0f);
    EXPECT_FALSE(mixer.IsActive(voice));
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0u);
}

TEST_F(AudioMixerTest, LoopWrapsSeamlesslyAcrossBufferBoundaries) {
    const auto clip = Ramp(7);
    mixer.Play(source, clip, 1.0f, true);
    std::vector<float> heard;
    // Buffers of uneven lengths, none a multiple of the clip's.
    for (const std::size_t frames : {5u, 3u, 11u, 1u, 16u}) {
        const auto out = MixMono(mixer, frames);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    // 36 frames in all, five rounds of the clip and one sample more.
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_FLOAT_EQ(heard[i], clip->Samples()[i % 7]) << "sample " << i;
    }
}

TEST_F(AudioMixerTest, PauseHoldsEveryVoiceWhereItIsAndResumesThere) {
    const auto clip = Ramp(10);
    const VoiceHandle loop = mixer.Play(source, clip, 1.0f, true);
    mixer.Play(source, clip, 1.0f, false);
    // Four frames put both voices at position 4, and the six paused frames must not move them.
    MixMono(mixer, 4);

    mixer.SetPaused(true);
    const auto paused = MixMono(mixer, 6);
    for (const float v : paused) {
        EXPECT_FLOAT_EQ(v, 0.0f);
    }
    EXPECT_EQ(mixer.Position(loop), 4u);
    const VoiceHandle lateStart = mixer.Play(source, clip, 1.0f, false);
    mixer.SetPaused(false);

    const auto resumed = MixMono(mixer, 1);
    // Both earlier voices go on with their fifth sample; the one started while paused
    // starts with its first.
    EXPECT_FLOAT_EQ(resumed[0], 0.05f + 0.05f + 0.01f);
    EXPECT_TRUE(mixer.IsActive(lateStart));
}

TEST_F(AudioMixerTest, StereoGetsTheMonoMixOnBothChannels) {
    mixer.Play(source, Ramp(3), 1.0f, false);
    // Six floats on two channels are three frames, with left and right side by side.
    std::vector<float> out(6);
    mixer.Mix(out, 2);
    EXPECT_EQ(out, (std::vector<float>{0.01f, 0.01f, 0.02f, 0.02f, 0.03f, 0.03f}));
}

TEST_F(AudioMixerTest, StopEndsOneVoiceAndStopSourceEndsAllOfASource) {
    const AudioMixer::SourceId other = mixer.AddSource();
    const VoiceHandle a = mixer.Play(source, Constant(0.1f, 50), 1.0f, true);
    mixer.Play(source, Constant(0.1f, 50), 1.0f, false);
    mixer.Play(other, Constant(0.1f, 50), 1.0f, false);

    mixer.Stop(a);
    EXPECT_FALSE(mixer.IsActive(a));
    EXPECT_EQ(mixer.ActiveVoiceCount(source), 1u);
    mixer.StopSource(source);
    EXPECT_EQ(mixer.ActiveVoiceCount(source), 0u);
    EXPECT_EQ(mixer.ActiveVoiceCount(other), 1u);
    // Just the other source's clip is left, so the sum is 0.1.
    EXPECT_FLOAT_EQ(MixMono(mixer, 1)[0], 0.1f);
}

TEST_F(AudioMixerTest, WhenAllVoicesAreBusyTheLongestPlayingOneShotMakesRoom) {
    // Three voices and four plays. The loop is the oldest but is spared, so the first one-shot
    // gives way.
    AudioMixer small(3);
    const auto s = small.AddSource();
    const VoiceHandle loop = small.Play(s, Constant(0.1f, 50), 1.0f, true);
    const VoiceHandle first = small.Play(s, Constant(0.1f, 50), 1.0f, false);
    const VoiceHandle second = small.Play(s, Constant(0.1f, 50), 1.0f, false);
    const VoiceHandle third = small.Play(s, Constant(0.1f, 50), 1.0f, false);

    EXPECT_TRUE(small.IsActive(loop));
    EXPECT_FALSE(small.IsActive(first)) << "its slot went to the newest play";
    EXPECT_TRUE(small.IsActive(second));
    EXPECT_TRUE(small.IsActive(third));
    EXPECT_NE(first, third) << "a reused slot gives a handle of a new generation";
}

TEST_F(AudioMixerTest, NothingPlaysFromAnEmptyClipOrAnUnknownSource) {
    // An empty clip is refused even as a loop, where there would be no sample to wrap back to.
    EXPECT_FALSE(mixer.Play(source, Constant(0.5f, 0), 1.0f, true).IsValid());
    EXPECT_FALSE(mixer.Play(source, nullptr, 1.0f, false).IsValid());
    // AddSource on this mixer has not handed out source + 5.
    EXPECT_FALSE(mixer.Play(source + 5, Constant(0.5f, 4), 1.0f, false).IsValid());
    EXPECT_FLOAT_EQ(MixMono(mixer, 2)[1], 0.0f);
}

TEST_F(AudioMixerTest, EndedVoicesHoldTheirClipUntilTheMainThreadCollectsIt) {
    auto clip = Constant(0.1f, 2);
    const std::weak_ptr<const AudioClip> watch = clip;
    // Moving the clip in leaves the mixer with the last owning reference, so the weak pointer
    // tells when it is freed.
    mixer.Play(source, std::move(clip), 1.0f, false);
    MixMono(mixer, 4);
    EXPECT_FALSE(watch.expired()) << "the mix never frees a clip";

    std::vector<std::shared_ptr<const AudioClip>> sink;
    // The references move into the sink, so the clip is freed where the caller clears it and not
    // during a mix.
    mixer.ReleaseFinished(sink);
    EXPECT_EQ(sink.size(), 1u);
    sink.clear();
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace Zarvek::Platform
