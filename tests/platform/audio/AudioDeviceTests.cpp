/*
 * Runs the audio device and its two kinds of source while another thread pulls the buffers.
 * Because that thread's pace is not fixed, the tests wait for a state with Eventually instead of
 * expecting it at a set moment. A device that fails to open must leave the sources usable, with
 * the same answers after Play and Stop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/LoopSource.h"
#include "platform/audio/OneShotSource.h"

namespace Zarvek::Platform {
namespace {

using namespace std::chrono_literals;

// A quiet sine: 0.0627 radians a sample makes a period of about 100 samples. The length in seconds
// is cut down to whole samples.
std::shared_ptr<const AudioClip> Tone(double seconds) {
    const auto n = static_cast<std::size_t>(seconds * AudioClip::SampleRate);
    std::vector<float> samples(n);
    for (std::size_t i = 0; i < n; ++i) {
        samples[i] = 0.2f * static_cast<float>(std::sin(static_cast<double>(i) * 0.0627));
    }
    return AudioClip::Create("tone", std::move(samples));
}

// Waits for the device thread to get somewhere, without turning its speed into a test.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    // One last look, in case the condition came true during the final sleep.
    return condition();
}

// Runs every device test against SDL's dummy driver, which pulls buffers on its own thread
// like a real device but plays nothing.
class AudioDeviceTest : public ::testing::Test {
protected:
    // Set before any test opens a device; the 1 replaces a value already in the environment.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(AudioDeviceTest, OpensFloatOutputWithABufferWellUnderFiftyMilliseconds) {
    AudioDevice device;
    ASSERT_TRUE(device.IsOpen());
    EXPECT_GE(device.Channels(), 1);
    EXPECT_GT(device.BufferSeconds(), 0.0);
    EXPECT_LT(device.BufferSeconds(), 0.05);
}

TEST_F(AudioDeviceTest, OneShotsOverlapAndEndOnTheirOwn) {
    AudioDevice device;
    ASSERT_TRUE(device.IsOpen());
    OneShotSource effects(device, 0.8f);
    const auto clip = Tone(0.15);
    effects.PlayOneShot(clip, 0.5f);
    effects.PlayOneShot(clip, 1.0f);
    // The same clip is playing twice, so a second play does not cut off the first.
    EXPECT_EQ(effects.ActivePlays(), 2u);
    EXPECT_TRUE(Eventually([&] { return !effects.IsPlaying(); }));
}

TEST_F(AudioDeviceTest, LoopPlaysUntilStoppedAndThePauseHoldsItInPlace) {
    AudioDevice device;
    ASSERT_TRUE(device.IsOpen());
    LoopSource music(device, 0.3f);
    music.SetClip(Tone(0.1));
    music.Play();
    ASSERT_TRUE(music.IsPlaying());
    // Long enough for several rounds of a 0.1 s clip: it is still playing.
    const auto start = std::chrono::steady_clock::now();
    // Used as a plain wait: 350 ms is three and a half rounds of the clip.
    ASSERT_TRUE(Eventually([&] { return std::chrono::steady_clock::now() - start > 350ms; }));
    EXPECT_TRUE(music.IsPlaying());

    // The pause takes the mixer's lock, so no buffer is half mixed once it returns.
    device.SetPaused(true);
    const std::size_t held = music.Position();
    // 150 ms is at least three times the buffer length allowed above, so a device still mixing
    // would have moved the position.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(music.Position(), held);
    EXPECT_TRUE(music.IsPlaying()) << "paused, not stopped";

    device.SetPaused(false);
    EXPECT_TRUE(Eventually([&] { return music.Position() != held; }));
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.Position(), 0u);
}

TEST_F(AudioDeviceTest, ADeviceThatDoesNotOpenLeavesASilentWorkingSystem) {
    AudioDeviceOptions options;
    // A name that matches no output makes opening fail, which leaves the buffer length at zero.
    options.deviceName = "no such output";
    AudioDevice device(options);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.BufferSeconds(), 0.0);

    OneShotSource effects(device);
    effects.PlayOneShot(Tone(0.05));
    LoopSource music(device);
    music.SetClip(Tone(0.05));
    music.Play();
    // True although no device takes samples, so callers need no separate path for silence.
    EXPECT_TRUE(music.IsPlaying());
    device.SetPaused(true);
    device.SetPaused(false);
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
}

TEST_F(AudioDeviceTest, LoopWithoutAClipOrWithANewClipBehaves) {
    AudioDevice device;
    LoopSource music(device);
    music.Play();
    EXPECT_FALSE(music.IsPlaying()) << "nothing to play";

    music.SetClip(Tone(0.2));
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    // An equal tone but a new clip, so the loop stops and needs another Play.
    music.SetClip(Tone(0.2));
    EXPECT_FALSE(music.IsPlaying()) << "a new clip stops the old one";
}

} // namespace
} // namespace Zarvek::Platform
