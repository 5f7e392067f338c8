#include "client/services/AudioManager.h"

#include <algorithm>
#include <utility>

#include "client/services/AudioSynth.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Node.h"
#include "platform/store/PreferenceStore.h"
#include "platform/time/FrameClock.h"

namespace Zarvek::Client::Services {

namespace {

constexpr float TapLevel = 0.6f;
constexpr float CaptureBaseLevel = 0.7f;
constexpr float CaptureLevelPerCell = 0.04f;

std::shared_ptr<const Platform::AudioClip> ToClip(SynthClip synth) {
    return Platform::AudioClip::Create(std::move(synth.Name), std::move(synth.Samples));
}

} // namespace

AudioManager::AudioManager(Platform::Node& node, Platform::AudioDevice& device,
                           Platform::PreferenceStore& store, const Platform::FrameClock& clock,
                           InputPoll inputThisFrame)
    : Component(node), _device(device), _store(store), _clock(clock),
      _inputThisFrame(std::move(inputThisFrame)) {
    if (I()) {
        _duplicate = true;
        return;
    }
    _instance = this;
    MigratePrefs(_store);

    // Both sources stay at full volume: each effect carries its own scale, and the music's
    // level is set on its source by ApplyMusic.
    _sfx = std::make_unique<Platform::OneShotSource>(_device);
    _music = std::make_unique<Platform::LoopSource>(_device);

    _tap = ToClip(AudioSynth::BuildTap());
    _place = ToClip(AudioSynth::BuildPlace());
    _capture = ToClip(AudioSynth::BuildCapture());
    _win = ToClip(AudioSynth::BuildWin());
    _musicLoop = ToClip(AudioSynth::BuildMusic());

    ApplyMusic();
}

AudioManager::~AudioManager() {
    if (_instance == this) {
        _instance = nullptr;
    }
}

AudioManager::InputPoll AudioManager::InputOf(const Platform::EventSystem& events) {
    return [&events] { return events.AnyKeyDown() || events.PrimaryButtonDown() || events.TouchCount() > 0; };
}

AudioManager* AudioManager::I() {
    // Between Destroy() and the frame's safe point the component still exists but must no
    // longer be reached.
    return _instance && !_instance->IsDestroyed() ? _instance : nullptr;
}

void AudioManager::OnEnable() {
    if (!_duplicate) {
        return;
    }
    Platform::Node& node = GetNode();
    // The canvas root cannot go; then only this component does.
    if (node.Parent()) {
        node.Destroy();
    } else {
        Destroy();
    }
}

float AudioManager::SfxVol(const Platform::PreferenceStore& store) {
    return std::clamp(store.GetFloat(KSfxVol, DefaultSfxVol), 0.0f, 1.0f);
}

float AudioManager::MusicVol(const Platform::PreferenceStore& store) {
    return std::clamp(store.GetFloat(KMusicVol, DefaultMusicVol), 0.0f, 1.0f);
}

void AudioManager::MigratePrefs(Platform::PreferenceStore& store) {
    if (!store.HasKey(KSfxVol) && store.HasKey(KSfxOld)) {
        store.SetFloat(KSfxVol, store.GetInt(KSfxOld, 1) == 1 ? DefaultSfxVol : 0.0f);
    }
    if (!store.HasKey(KMusicVol) && store.HasKey(KMusicOld)) {
        store.SetFloat(KMusicVol, store.GetInt(KMusicOld, 1) == 1 ? DefaultMusicVol : 0.0f);
    }
}

void AudioManager::Tap() {
    Play(_tap, TapLevel);
}

void AudioManager::Place() {
    Play(_place, 1.0f);
}

void AudioManager::Capture(int run) {
    Play(_capture, std::clamp(CaptureBaseLevel + CaptureLevelPerCell * static_cast<float>(run), 0.0f, 1.0f));
}

void AudioManager::Win() {
    Play(_win, 1.0f);
}

void AudioManager::PreviewSfx() {
    // _lastPreview starts at 0, so a preview in the very first 0.12 s of the run is skipped
    // as well; nobody reaches the settings slider that fast.
    const double now = _clock.UnscaledTime();
    if (now - _lastPreview < PreviewInterval) {
        return;
    }
    _lastPreview = now;
    Play(_tap, 1.0f);
}

void AudioManager::Play(const ClipPtr& clip, float level) {
    const float volume = SfxVol();
    if (volume <= Silent || !clip || !_sfx) {
        return;
    }
    _lastEffectVolume = std::clamp(level * EffectsHeadroom * volume, 0.0f, 1.0f);
    _sfx->PlayOneShot(clip, _lastEffectVolume);
}

void AudioManager::ApplyMusic() {
    if (!_music) {
        return;
    }
    const float volume = MusicVol();
    _music->SetVolume(volume * MusicHeadroom);
    if (volume > Silent) {
        // Restarting a playing loop would jump back to its first note at every slider step.
        if (!_music->IsPlaying()) {
            _music->SetClip(_musicLoop);
            _music->Play();
        }
    } else {
        _music->Stop();
    }
}

void AudioManager::KickMusic() {
    if (_musicKicked || !_music) {
        return;
    }
    _musicKicked = true;
    if (MusicOn()) {
        ApplyMusic();
    }
}

void AudioManager::Update() {
    if (_musicKicked || !IsActiveAndEnabled() || !_inputThisFrame) {
        return;
    }
    if (_inputThisFrame()) {
        KickMusic();
    }
}

void AudioManager::SetAppHidden(int hidden) {
    SetGlobalPause(hidden != 0);
}

void AudioManager::OnAppPaused(bool paused) {
    SetGlobalPause(paused);
}

void AudioManager::SetGlobalPause(bool paused) {
    _hidden = paused;
    _device.SetPaused(paused);
}

} // namespace Zarvek::Client::Services
