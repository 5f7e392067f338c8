#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/LoopSource.h"
#include "platform/audio/OneShotSource.h"
#include "platform/scene/Component.h"

namespace Zarvek::Platform {
class EventSystem;
class FrameClock;
class Node;
class PreferenceStore;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {

// The game's sound: the synthesised effects (tap, landing, capture, win fanfare) played as
// overlapping one-shots and the music loop, at the two volumes kept in the preference
// store. It lives as a component on the start-up node "Audio" for the whole run; buttons,
// the match flow and the settings screen reach the one instance through I() and do nothing
// when it is absent. The host reports pause and visibility, which halt and resume
// everything through the device's global pause.
//
// Volumes are read from the store at every use, so a slider that writes the store is heard
// on the next effect; the music follows at once through ApplyMusic(). The store, device and
// clock belong to the application and must outlive the manager.
class AudioManager : public Platform::Component {
public:
    // "Something the player did this frame": a key or the primary button went down, or a
    // finger is on the screen. Polled once per frame until the first yes.
    using InputPoll = std::function<bool()>;

    static constexpr int SR = Platform::AudioClip::SampleRate;

    static constexpr std::string_view KSfxVol = "zarvek_sfx_vol";
    static constexpr std::string_view KMusicVol = "zarvek_music_vol";
    // On/off switches of older versions, read only to carry the choice over to the volumes.
    static constexpr std::string_view KSfxOld = "zarvek_sfx";
    static constexpr std::string_view KMusicOld = "zarvek_music";

    static constexpr float DefaultSfxVol = 1.0f;
    static constexpr float DefaultMusicVol = 0.7f;
    // At or below this a volume counts as off: nothing is played and the loop is stopped.
    static constexpr float Silent = 0.001f;
    // Headroom of the whole mix: every effect is scaled by this, the music by its own.
    static constexpr float EffectsHeadroom = 0.85f;
    static constexpr float MusicHeadroom = 0.32f;
    static constexpr double PreviewInterval = 0.12;

    // Added by Node::AddComponent<AudioManager>(device, store, clock, inputThisFrame). When
    // an instance already exists this one stays silent and takes its node down as soon as
    // it is enabled: a node cannot be destroyed while a component is still being added.
    AudioManager(Platform::Node& node, Platform::AudioDevice& device, Platform::PreferenceStore& store,
                 const Platform::FrameClock& clock, InputPoll inputThisFrame);
    ~AudioManager() override;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // The usual poll: the event system's facts about this frame. The event system must
    // outlive the manager.
    static InputPoll InputOf(const Platform::EventSystem& events);

    // The single instance, or null when none exists or it has been destroyed.
    static AudioManager* I();

    // The stored volumes clamped to 0..1; nothing is written back.
    static float SfxVol(const Platform::PreferenceStore& store);
    static float MusicVol(const Platform::PreferenceStore& store);
    static bool SfxOn(const Platform::PreferenceStore& store) { return SfxVol(store) > Silent; }
    static bool MusicOn(const Platform::PreferenceStore& store) { return MusicVol(store) > Silent; }
    float SfxVol() const { return SfxVol(_store); }
    float MusicVol() const { return MusicVol(_store); }
    bool SfxOn() const { return SfxOn(_store); }
    bool MusicOn() const { return MusicOn(_store); }

    void Tap();
    void Place();
    // `run` is the number of cells the strike crossed: longer strikes are louder, full level
    // from 8 cells on.
    void Capture(int run);
    void Win();
    // The tap at full level for the effects slider, at most once per PreviewInterval of
    // unscaled time so a drag does not turn into a buzz.
    void PreviewSfx();

    // Sets the music volume and starts the loop from the beginning or stops it. A loop that
    // is already playing goes on where it is.
    void ApplyMusic();
    // Applies the music once more at the first input, for hosts that keep audio shut until
    // the player has done something.
    void KickMusic();

    // The every-frame step; the frame loop calls it once per frame.
    void Update();

    // For the host: non-zero while the application is hidden, 0 once visible again.
    void SetAppHidden(int hidden);
    // The application's paused/resumed notification.
    void OnAppPaused(bool paused);

    bool IsHidden() const { return _hidden; }
    bool MusicKicked() const { return _musicKicked; }
    // The two sources, for diagnostics and tests; null on an instance that gave way.
    const Platform::OneShotSource* Effects() const { return _sfx.get(); }
    const Platform::LoopSource* Music() const { return _music.get(); }
    // The volume scale of the effect played last (0 before the first): the sources do not
    // report the scale of each play.
    float LastEffectVolume() const { return _lastEffectVolume; }

protected:
    void OnEnable() override;

private:
    using ClipPtr = std::shared_ptr<const Platform::AudioClip>;

    // Carries the older on/off choices over to volumes. Not saved here: the values reach
    // the file with the store's next save.
    static void MigratePrefs(Platform::PreferenceStore& store);

    void Play(const ClipPtr& clip, float level);
    void SetGlobalPause(bool paused);

    // The instance that holds I; set by the first manager, cleared by its destructor.
    inline static AudioManager* _instance = nullptr;

    Platform::AudioDevice& _device;
    Platform::PreferenceStore& _store;
    const Platform::FrameClock& _clock;
    InputPoll _inputThisFrame;

    std::unique_ptr<Platform::OneShotSource> _sfx;
    std::unique_ptr<Platform::LoopSource> _music;
    ClipPtr _tap;
    ClipPtr _place;
    ClipPtr _capture;
    ClipPtr _win;
    ClipPtr _musicLoop;

    double _lastPreview = 0.0;
    float _lastEffectVolume = 0.0f;
    bool _hidden = false;
    bool _musicKicked = false;
    // Another manager was the instance already; this one only waits to remove its node.
    bool _duplicate = false;
};

} // namespace Zarvek::Client::Services
