/*
 * Checks how AudioManager turns stored preferences into sound: migrating old on/off switches,
 * scaling effects and music, spacing out previews, starting music on the first input, pausing with
 * the application and keeping a single live instance. The fixture gives each manager built by
 * Create a device, a store, a clock and an input callback. A test steers it by writing volumes,
 * advancing the clock or setting the input flag, then reads back plays, volumes and loop
 * positions. A scene has to go before the store or device under its manager is replaced. Tests
 * that follow the loop's position open the dummy output, because a closed device consumes nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "client/services/AudioManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/store/PreferenceStore.h"
#include "platform/time/FrameClock.h"

namespace Zarvek::Client::Services {
namespace {

using namespace std::chrono_literals;
using Platform::AudioDevice;
using Platform::AudioDeviceOptions;
using Platform::PreferenceStore;

// Waits for the device thread to get somewhere, without turning its speed into a test.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3000ms) {
    // The steady clock cannot jump when the system time is changed, so the limit holds even then.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    // One last look after the deadline: the condition may have come true during the final 5 ms
    // sleep, or the thread may have been held up past the limit.
    return condition();
}

// A manager on a node "Audio" in a scene of its own, with a preference file in a fresh
// folder (so saves would show on disk), a hand-driven clock and a switch for "input this
// frame". By default the device does not open: under SDL's dummy driver a named device
// does not exist, and a closed device keeps every voice where it is, so plays can be
// counted without racing the audio thread. OpenDevice() gives the dummy driver's real
// output, whose callback consumes the mix in real time.
class AudioManagerTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the driver is chosen before a device opens
    // here. The last argument replaces a value already present in the environment.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    void SetUp() override {
        // The test name and the process id together keep tests that run at the same time in
        // separate processes out of each other's folders. The folder is emptied first because a
        // process id can come round again after a run that never reached TearDown.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = std::filesystem::temp_directory_path() /
               (std::string("zarvek-audio-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        _store.emplace(PrefsPath());
    }

    void TearDown() override {
        // The scene goes first because its manager still plays on the device. The folder goes
        // last, once neither of them is left.
        _scene.reset();
        _device.reset();
        std::filesystem::remove_all(_dir);
    }

    std::filesystem::path PrefsPath() const { return _dir / "prefs.json"; }
    PreferenceStore& Store() { return *_store; }

    // The dummy driver has a single output, so the previous device closes first.
    AudioDevice& ClosedDevice() {
        // A manager built on the previous device must already be gone, so a test that changes
        // devices replaces its scene before it calls this or OpenDevice.
        _device.reset();
        AudioDeviceOptions options;
        options.deviceName = "no such device";
        _device = std::make_unique<AudioDevice>(options);
        return *_device;
    }
    AudioDevice& OpenDevice() {
        _device.reset();
        _device = std::make_unique<AudioDevice>();
        return *_device;
    }

    // Falls back to the closed device when the test has chosen none, so a test that needs real
    // output calls OpenDevice first. A second call in the same scene adds a second manager, which
    // the single-instance tests rely on. The returned reference lasts until the scene frees the
    // node.
    AudioManager& Create(const std::string& name = "Audio") {
        if (!_device) {
            ClosedDevice();
        }
        Platform::Node& node = _scene->Root().CreateChild(name);
        // Stands in for the real input query. Counting the calls lets a test tell "asked and got
        // no" from "did not ask at all".
        return node.AddComponent<AudioManager>(*_device, *_store, _clock, [this] {
            ++_polls;
            return _input;
        });
    }

    std::filesystem::path _dir;
    // Optional so that a test can rebuild it with emplace between cases. The manager was handed a
    // reference to it, so the scene is replaced before the store is.
    std::optional<PreferenceStore> _store;
    Platform::FrameClock _clock;
    // The device outlives the scene whose manager plays on it.
    std::unique_ptr<AudioDevice> _device;
    // Declared after the store, the clock and the device, so it is destroyed before them even
    // without TearDown.
    std::unique_ptr<Platform::Scene> _scene = std::make_unique<Platform::Scene>();
    bool _input = false;
    int _polls = 0;
};

// Section: preferences.

TEST_F(AudioManagerTest, FreshInstallReadsDefaultsAndWritesNothing) {
    // Creation has no old switch to convert here, so it leaves both keys absent. The getters
    // supply 1.0 and 0.7 themselves instead of storing them.
    AudioManager& audio = Create();

    EXPECT_FLOAT_EQ(audio.SfxVol(), 1.0f);
    EXPECT_FLOAT_EQ(audio.MusicVol(), 0.7f);
    EXPECT_FALSE(Store().HasKey(AudioManager::KSfxVol));
    EXPECT_FALSE(Store().HasKey(AudioManager::KMusicVol));
    EXPECT_FALSE(std::filesystem::exists(PrefsPath()));
}

// Creating the manager converts each old switch: 1 becomes that channel's default volume, 1.0 for
// effects and 0.7 for music, and the other values tried become 0. The result lives in the store's
// memory only, which is why the key exists while the file does not.
TEST_F(AudioManagerTest, OldSwitchesBecomeVolumesWithoutASave) {
    const struct {
        std::string_view OldKey;
        int OldValue;
        std::string_view NewKey;
        float Expected;
    } cases[] = {
        {AudioManager::KSfxOld, 1, AudioManager::KSfxVol, 1.0f},
        {AudioManager::KSfxOld, 0, AudioManager::KSfxVol, 0.0f},
        {AudioManager::KMusicOld, 1, AudioManager::KMusicVol, 0.7f},
        {AudioManager::KMusicOld, 0, AudioManager::KMusicVol, 0.0f},
        // Only exactly 1 meant "on".
        {AudioManager::KMusicOld, 2, AudioManager::KMusicVol, 0.0f},
    };
    for (const auto& c : cases) {
        // Destroying the previous scene takes its manager along. That frees the single instance
        // for the next Create and ends the use of the store that is rebuilt on the next line.
        _scene = std::make_unique<Platform::Scene>();
        _store.emplace(PrefsPath());
        Store().SetInt(c.OldKey, c.OldValue);

        Create();

        EXPECT_TRUE(Store().HasKey(c.NewKey)) << c.OldKey << " = " << c.OldValue;
        // The fallback of -1 is no possible volume, so a key that was not written cannot pass for
        // a converted one.
        EXPECT_FLOAT_EQ(Store().GetFloat(c.NewKey, -1.0f), c.Expected) << c.OldKey << " = " << c.OldValue;
        EXPECT_EQ(Store().GetInt(c.OldKey, -1), c.OldValue) << "the old key stays";
        // Nothing reached the disk: the next ordinary save carries the volumes.
        EXPECT_FALSE(std::filesystem::exists(PrefsPath())) << c.OldKey << " = " << c.OldValue;
    }
}

// The conversion has to come before the decision to start the loop. In the other order the music
// would start at its default of 0.7, although the player had switched it off.
TEST_F(AudioManagerTest, OldMusicOffKeepsTheLoopSilent) {
    Store().SetInt(AudioManager::KMusicOld, 0);

    AudioManager& audio = Create();

    EXPECT_FALSE(audio.Music()->IsPlaying());
    EXPECT_FALSE(std::filesystem::exists(PrefsPath()));
}

// The old keys stay in the store after conversion, so a volume that is already there has to win.
// Otherwise each start would put the player's slider back to the old switch's value. Both
// directions are tried: music is old "off" against 0.4, effects are old "on" against 0.3.
TEST_F(AudioManagerTest, StoredVolumesWinOverOldSwitches) {
    Store().SetFloat(AudioManager::KMusicVol, 0.4f);
    Store().SetInt(AudioManager::KMusicOld, 0);
    Store().SetFloat(AudioManager::KSfxVol, 0.3f);
    Store().SetInt(AudioManager::KSfxOld, 1);

    Create();

    EXPECT_FLOAT_EQ(Store().GetFloat(AudioManager::KMusicVol, -1.0f), 0.4f);
    EXPECT_FLOAT_EQ(Store().GetFloat(AudioManager::KSfxVol, -1.0f), 0.3f);
}

// Reading clamps to the range 0 to 1, so -0.5 reads as 0 and 2.5 as 1. A channel counts as on only
// above 0.001: exactly 0.001 is off, 0.0011 is on. The static overloads take the store directly,
// so no manager or scene is needed.
TEST_F(AudioManagerTest, VolumesAreClampedWhenReadAndNeverWrittenBack) {
    const struct {
        float Stored;
        float Read;
        bool On;
    } cases[] = {{-0.5f, 0.0f, false}, {0.001f, 0.001f, false}, {0.0011f, 0.0011f, true}, {2.5f, 1.0f, true}};
    for (const auto& c : cases) {
        PreferenceStore store{std::filesystem::path{}};
        store.SetFloat(AudioManager::KSfxVol, c.Stored);
        store.SetFloat(AudioManager::KMusicVol, c.Stored);
        EXPECT_FLOAT_EQ(AudioManager::SfxVol(store), c.Read) << c.Stored;
        EXPECT_FLOAT_EQ(AudioManager::MusicVol(store), c.Read) << c.Stored;
        EXPECT_EQ(AudioManager::SfxOn(store), c.On) << c.Stored;
        EXPECT_EQ(AudioManager::MusicOn(store), c.On) << c.Stored;
        // The clamp belongs to the read alone: 2.5 is still 2.5 in the store afterwards.
        EXPECT_FLOAT_EQ(store.GetFloat(AudioManager::KSfxVol), c.Stored);
    }
}

// Section: effects.

TEST_F(AudioManagerTest, EffectsPlayAtTheirLevelTimesHeadroomAndVolume) {
    // The expected volume is the effect's own level times 0.85 headroom times the clamped
    // preference. A tap has level 0.6, so 0.6 * 0.85 = 0.51, and 0.255 at half volume; a stored
    // 4.0 counts as 1. The capture rows fit a level of 0.7 plus 0.04 per cell, capped at 1: three
    // cells give 0.82, while eight would give 1.02 and are held at 1.
    const struct {
        const char* What;
        std::optional<float> StoredSfx;
        std::function<void(AudioManager&)> Play;
        float Volume;
    } cases[] = {
        {"tap at the default volume", std::nullopt, [](AudioManager& a) { a.Tap(); }, 0.51f},
        {"place", std::nullopt, [](AudioManager& a) { a.Place(); }, 0.85f},
        {"capture of 0 cells", std::nullopt, [](AudioManager& a) { a.Capture(0); }, 0.7f * 0.85f},
        {"capture of 3 cells", std::nullopt, [](AudioManager& a) { a.Capture(3); }, 0.82f * 0.85f},
        {"capture of 8 cells", std::nullopt, [](AudioManager& a) { a.Capture(8); }, 0.85f},
        {"capture of 20 cells", std::nullopt, [](AudioManager& a) { a.Capture(20); }, 0.85f},
        {"win", std::nullopt, [](AudioManager& a) { a.Win(); }, 0.85f},
        {"tap at half volume", 0.5f, [](AudioManager& a) { a.Tap(); }, 0.255f},
        {"tap with a volume stored above 1", 4.0f, [](AudioManager& a) { a.Tap(); }, 0.51f},
    };
    for (const auto& c : cases) {
        // Each case gets a new manager, so the single active play counted below can only come from
        // this case.
        _scene = std::make_unique<Platform::Scene>();
        _store.emplace(std::filesystem::path{});
        if (c.StoredSfx) {
            Store().SetFloat(AudioManager::KSfxVol, *c.StoredSfx);
        }
        AudioManager& audio = Create();

        c.Play(audio);

        EXPECT_EQ(audio.Effects()->ActivePlays(), 1u) << c.What;
        EXPECT_NEAR(audio.LastEffectVolume(), c.Volume, 1e-5f) << c.What;
    }
}

TEST_F(AudioManagerTest, EffectsOverlapAndReadTheVolumeAtEveryPlay) {
    AudioManager& audio = Create();
    audio.Tap();
    Store().SetFloat(AudioManager::KSfxVol, 0.5f);
    audio.Place();

    EXPECT_EQ(audio.Effects()->ActivePlays(), 2u);
    EXPECT_NEAR(audio.LastEffectVolume(), 0.425f, 1e-5f);
}

TEST_F(AudioManagerTest, EffectsVolumeAtOrBelowThresholdPlaysNothing) {
    for (const float stored : {0.0f, 0.001f, -3.0f}) {
        _scene = std::make_unique<Platform::Scene>();
        Store().SetFloat(AudioManager::KSfxVol, stored);
        AudioManager& audio = Create();
        // Gets past the preview's minimum interval. Without this the preview would be silent
        // because it came too early, and the test would say nothing about the volume.
        _clock.Advance(0.2f);

        audio.Tap();
        audio.Place();
        audio.Capture(5);
        audio.Win();
        audio.PreviewSfx();

        EXPECT_EQ(audio.Effects()->ActivePlays(), 0u) << stored;
    }
}

// The closed device never finishes a voice, so the count is the running total of previews that got
// through. The steps place the limit between 0.10 s, which is refused, and the 0.12 s from 0.13 to
// 0.25, which is allowed. A refused preview does not restart the wait: the one at 0.23 s leaves
// 0.13 s as the reference.
TEST_F(AudioManagerTest, PreviewPlaysAtMostOncePerInterval) {
    AudioManager& audio = Create();
    // Each step advances the unscaled clock, then previews once.
    const struct {
        float Advance;
        std::size_t Plays;
    } steps[] = {
        {0.0f, 0},  // 0 s: the last preview counts as having been at 0.
        {0.1f, 0},  // 0.10 s
        {0.03f, 1}, // 0.13 s
        {0.1f, 1},  // 0.23 s: only 0.10 s after the last one
        {0.02f, 2}, // 0.25 s
        {0.3f, 3},  // 0.55 s
    };
    double now = 0.0;
    for (const auto& step : steps) {
        _clock.Advance(step.Advance);
        // A copy of the clock's time, kept only for the failure message.
        now += step.Advance;
        audio.PreviewSfx();
        EXPECT_EQ(audio.Effects()->ActivePlays(), step.Plays) << "at " << now << " s";
    }
    EXPECT_NEAR(audio.LastEffectVolume(), 0.85f, 1e-5f);
}

TEST_F(AudioManagerTest, PreviewFollowsUnscaledTime) {
    AudioManager& audio = Create();
    // With a time scale of 0 the scaled time stands still, so a preview measured by it would wait
    // forever. Sliders have to sound in a paused game too.
    _clock.SetTimeScale(0.0f);
    _clock.Advance(0.2f);

    audio.PreviewSfx();

    EXPECT_EQ(audio.Effects()->ActivePlays(), 1u);
}

// Section: music.

TEST_F(AudioManagerTest, MusicStartsAtCreationAtItsVolume) {
    // The source volume is 0.32 times the clamped preference: the default 0.7 gives 0.224 and a
    // stored 3.0 counts as 1 and gives 0.32. At 0.001 the level is still set, to 0.00032, but the
    // loop does not start because that is not above the threshold.
    const struct {
        std::optional<float> Stored;
        float SourceVolume;
        bool Playing;
    } cases[] = {
        {std::nullopt, 0.224f, true}, {0.5f, 0.16f, true}, {3.0f, 0.32f, true},
        {0.001f, 0.00032f, false},    {0.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        _scene = std::make_unique<Platform::Scene>();
        _store.emplace(std::filesystem::path{});
        if (c.Stored) {
            Store().SetFloat(AudioManager::KMusicVol, *c.Stored);
        }

        AudioManager& audio = Create();

        const std::string what = c.Stored ? std::to_string(*c.Stored) : "default";
        EXPECT_NEAR(audio.Music()->Volume(), c.SourceVolume, 1e-6f) << what;
        EXPECT_EQ(audio.Music()->IsPlaying(), c.Playing) << what;
    }
}

TEST_F(AudioManagerTest, MusicSliderToZeroStopsAndBackRestartsFromTheBeginning) {
    // The loop's position moves only when a device consumes the mix, so this test needs the real
    // dummy output, and it opens before Create would settle for a closed one.
    OpenDevice();
    ASSERT_TRUE(_device->IsOpen());
    AudioManager& audio = Create();
    const Platform::LoopSource& music = *audio.Music();
    ASSERT_TRUE(music.IsPlaying());
    // The loop must be well away from its start; otherwise a restart could not be told from
    // playing on.
    ASSERT_TRUE(Eventually([&] { return music.Position() > AudioManager::SR / 5; }));

    // Moving the slider while the loop plays changes the level but never restarts it.
    const std::size_t before = music.Position();
    Store().SetFloat(AudioManager::KMusicVol, 0.4f);
    audio.ApplyMusic();
    // The audio thread keeps advancing the position meanwhile, so it can only be compared as "not
    // earlier", not as equal.
    EXPECT_GE(music.Position(), before);
    EXPECT_NEAR(music.Volume(), 0.128f, 1e-6f);

    Store().SetFloat(AudioManager::KMusicVol, 0.0f);
    audio.ApplyMusic();
    EXPECT_FALSE(music.IsPlaying());

    Store().SetFloat(AudioManager::KMusicVol, 0.5f);
    audio.ApplyMusic();
    EXPECT_TRUE(music.IsPlaying());
    // A position below the earlier one shows that the loop began again instead of resuming where
    // it had stopped.
    EXPECT_LT(music.Position(), before);
    EXPECT_NEAR(music.Volume(), 0.16f, 1e-6f);
}

// Update asks for input once per call until the first "yes", then kicks the music and stops
// asking. The kick reads the volume at that moment, 0.6 * 0.32 = 0.192.
TEST_F(AudioManagerTest, FirstInputKicksTheMusicOnceAndStopsPolling) {
    Store().SetFloat(AudioManager::KMusicVol, 0.0f);
    AudioManager& audio = Create();
    ASSERT_FALSE(audio.Music()->IsPlaying());
    // Raised without ApplyMusic, as if the host had refused to start audio before a gesture.
    Store().SetFloat(AudioManager::KMusicVol, 0.6f);

    audio.Update();
    audio.Update();
    EXPECT_EQ(_polls, 2);
    EXPECT_FALSE(audio.MusicKicked());
    EXPECT_FALSE(audio.Music()->IsPlaying());

    _input = true;
    audio.Update();
    EXPECT_TRUE(audio.MusicKicked());
    EXPECT_TRUE(audio.Music()->IsPlaying());
    EXPECT_NEAR(audio.Music()->Volume(), 0.192f, 1e-6f);

    // Later input changes nothing: the volume in the store is not applied a second time.
    Store().SetFloat(AudioManager::KMusicVol, 0.0f);
    audio.Update();
    audio.KickMusic();
    // Two polls without input and one with it. The Update after the kick asked nothing, and the
    // explicit KickMusic did nothing either, or the stored 0 would have stopped the loop.
    EXPECT_EQ(_polls, 3);
    EXPECT_TRUE(audio.Music()->IsPlaying());
}

// The kick records that input came, not that music started. It is used up even at volume 0, so
// raising the volume later takes ApplyMusic to start the loop.
TEST_F(AudioManagerTest, KickWithMusicOffLeavesItOff) {
    Store().SetFloat(AudioManager::KMusicVol, 0.0f);
    AudioManager& audio = Create();
    _input = true;

    audio.Update();

    EXPECT_TRUE(audio.MusicKicked());
    EXPECT_FALSE(audio.Music()->IsPlaying());
}

TEST_F(AudioManagerTest, EventSystemPollSeesKeysThePrimaryButtonAndTouches) {
    using Kind = Platform::InputEvent::Kind;
    // The second field is the pointer: 0 is the mouse with its primary button, 1 is a finger.
    const Platform::InputEvent key{Kind::KeyDown, 0, {}, ""};
    const Platform::InputEvent move{Kind::PointerMove, 0, {10, 10}, ""};
    const Platform::InputEvent click{Kind::PointerDown, 0, {10, 10}, ""};
    const Platform::InputEvent touch{Kind::PointerDown, 1, {10, 10}, ""};
    const Platform::InputEvent lift{Kind::PointerUp, 1, {10, 10}, ""};
    const struct {
        const char* What;
        std::vector<Platform::InputEvent> EarlierFrame;
        std::vector<Platform::InputEvent> ThisFrame;
        bool Kicked;
    } cases[] = {
        {"no input", {}, {}, false},
        {"the mouse only moved", {}, {move}, false},
        {"a key went down", {}, {key}, true},
        {"a key went down a frame ago", {key}, {}, false},
        {"the primary button went down", {}, {click}, true},
        {"a finger rests on the screen", {touch}, {}, true},
        {"the finger was lifted", {touch, lift}, {}, false},
    };
    // This test builds its managers without Create, so it has to provide the device itself.
    ClosedDevice();
    for (const auto& c : cases) {
        // A scene per case, destroyed at the end of the pass, so the next manager does not find
        // the single instance taken.
        Platform::Scene scene;
        Platform::EventSystem events(scene);
        AudioManager& audio = scene.Root().CreateChild("Audio").AddComponent<AudioManager>(
            *_device, Store(), _clock, AudioManager::InputOf(events));
        for (const auto& event : c.EarlierFrame) {
            events.Process(event);
        }
        // Starts a new frame, which separates the two event lists. The key pressed before it no
        // longer counts, while a finger that is still down does: keys and clicks are judged by the
        // press, touches by contact.
        events.BeginFrame();
        for (const auto& event : c.ThisFrame) {
            events.Process(event);
        }

        audio.Update();

        EXPECT_EQ(audio.MusicKicked(), c.Kicked) << c.What;
    }
}

TEST_F(AudioManagerTest, DisabledManagerDoesNotPollInput) {
    AudioManager& audio = Create();
    audio.SetEnabled(false);
    _input = true;

    // Called by hand, not by the scene, so it is the manager's own Update that has to respect the
    // disabled state.
    audio.Update();

    EXPECT_EQ(_polls, 0);
    EXPECT_FALSE(audio.MusicKicked());
}

// Section: pause and hide.

TEST_F(AudioManagerTest, PauseSilencesEverythingAndResumeContinues) {
    // Both ways of going quiet must behave alike: the pause callback takes a bool, the hide
    // callback an int where 1 means hidden.
    const struct {
        const char* What;
        std::function<void(AudioManager&)> Pause;
        std::function<void(AudioManager&)> Resume;
    } cases[] = {
        {"application paused", [](AudioManager& a) { a.OnAppPaused(true); },
         [](AudioManager& a) { a.OnAppPaused(false); }},
        {"application hidden", [](AudioManager& a) { a.SetAppHidden(1); },
         [](AudioManager& a) { a.SetAppHidden(0); }},
    };
    for (const auto& c : cases) {
        _scene = std::make_unique<Platform::Scene>();
        OpenDevice();
        ASSERT_TRUE(_device->IsOpen());
        AudioManager& audio = Create();
        const Platform::LoopSource& music = *audio.Music();
        // Waits for proof that the output is running; a position that never moved would also pass
        // the "held" checks below.
        ASSERT_TRUE(Eventually([&] { return music.Position() > 0; })) << c.What;
        audio.Capture(4);

        c.Pause(audio);
        EXPECT_TRUE(audio.IsHidden()) << c.What;
        EXPECT_TRUE(_device->IsPaused()) << c.What;
        // Read after the pause, so the comparisons below also show that no late mix slipped in
        // once the pause call had returned.
        const std::size_t held = music.Position();
        // Longer than the whole capture sound, which would have ended unpaused.
        std::this_thread::sleep_for(450ms);
        EXPECT_EQ(audio.Effects()->ActivePlays(), 1u) << c.What;
        EXPECT_TRUE(music.IsPlaying()) << c.What;
        EXPECT_EQ(music.Position(), held) << c.What;
        // The slider moving meanwhile does not restart the halted loop.
        audio.ApplyMusic();
        EXPECT_EQ(music.Position(), held) << c.What;

        c.Resume(audio);
        EXPECT_FALSE(audio.IsHidden()) << c.What;
        EXPECT_FALSE(_device->IsPaused()) << c.What;
        // Once the capture sound has run out in real time, the device must have consumed some of
        // the loop as well. The sound is far shorter than the loop, so the position has not
        // wrapped round and must lie past the held one.
        EXPECT_TRUE(Eventually([&] { return audio.Effects()->ActivePlays() == 0; })) << c.What;
        EXPECT_GT(music.Position(), held) << c.What;
    }
}

// Section: the single instance.

TEST_F(AudioManagerTest, SecondInstanceDestroysItsOwnNode) {
    AudioManager& first = Create();
    ASSERT_EQ(AudioManager::I(), &first);

    // The newcomer marks its own node destroyed while it is being created. Its memory stays until
    // ReleaseDestroyed, which is why it can still be inspected below.
    AudioManager& second = Create();

    EXPECT_TRUE(second.GetNode().IsDestroyed());
    // It backed out before making its sources, so a second loop never plays, not even briefly.
    EXPECT_EQ(second.Effects(), nullptr);
    EXPECT_EQ(second.Music(), nullptr);
    EXPECT_EQ(_scene->Root().ChildCount(), 1u);
    EXPECT_EQ(AudioManager::I(), &first);
    EXPECT_TRUE(first.Music()->IsPlaying());
    // Freeing the rejected manager must not clear the instance, since that belongs to the first
    // one.
    _scene->ReleaseDestroyed();
    EXPECT_EQ(AudioManager::I(), &first);
}

TEST_F(AudioManagerTest, InstanceIsClearedWhenDestroyedSoAFreshOneCanTakeOver) {
    AudioManager& first = Create();
    first.GetNode().Destroy();
    // Destroy gives the instance up at once, not when the memory is freed, so a replacement can be
    // made in the same frame.
    EXPECT_EQ(AudioManager::I(), nullptr);

    AudioManager& fresh = Create();
    EXPECT_EQ(AudioManager::I(), &fresh);
    // Freeing the old one at the safe point leaves the new one in place.
    _scene->ReleaseDestroyed();
    EXPECT_EQ(AudioManager::I(), &fresh);
    EXPECT_FALSE(fresh.GetNode().IsDestroyed());
}

// The scene is dropped without destroying the node first. The instance is static, so a pointer
// left behind would dangle into the next test of the process.
TEST_F(AudioManagerTest, NoInstanceOutlivesItsScene) {
    Create();
    _scene.reset();
    EXPECT_EQ(AudioManager::I(), nullptr);
}

TEST_F(AudioManagerTest, WorksSilentlyWithoutAnOpenDevice) {
    AudioDevice& device = ClosedDevice();
    ASSERT_FALSE(device.IsOpen());
    AudioManager& audio = Create();

    audio.Tap();
    audio.SetAppHidden(1);
    // Played while hidden, yet it still counts as an active play: the manager keeps its state the
    // same with no output at all.
    audio.Win();
    audio.SetAppHidden(0);

    EXPECT_EQ(audio.Effects()->ActivePlays(), 2u);
    EXPECT_TRUE(audio.Music()->IsPlaying());
}

} // namespace
} // namespace Zarvek::Client::Services
