#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/services/CaptureFx.h"
#include "client/services/SpriteSet.h"
#include "client/services/StrikeStyle.h"
#include "client/services/Theme.h"
#include "client/ui/HookList.h"
#include "client/ui/ScreenPlatform.h"
#include "client/ui/ThemeGetter.h"
#include "platform/base/Color.h"
#include "platform/base/Vector2.h"
#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"
#include "platform/time/RoutineHandle.h"
#include "platform/time/RoutineHost.h"

namespace Zarvek::Platform {
class Image;
class Label;
class LayoutElement;
class Node;
class VerticalLayoutGroup;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {
class CaptureFxService;
class StrikeRenderer;
} // namespace Zarvek::Client::Services

namespace Zarvek::Client::UI {

class UiKit;

// The settings screen: the visual theme (one row per theme with a swatch), the strike style
// and the capture effect (each stepped with arrows under a live preview: a sample stroke
// and a looping miniature of the effect), and the music and sound levels. Besides being a
// screen it owns two settings the whole game reads: the current strike style and capture
// effect, loaded from the preference store at construction, stored again on every change
// and read by the application's style getters on every use. The theme choice goes to the
// theme service through Actions; the levels go straight to the keys the audio manager
// reads. Built once; the application shows and hides its panel.
//
// The effect miniature repeats for the whole run, also across the application stopping
// every routine of its own host when it shows the menu: the loop runs on a routine host of
// the screen's own, made on the scheduler of the host it is given.
//
// Sections: building (Build and its rows), previews, cycling, theme and layout.
class SettingsScreen {
public:
    // The callbacks the application binds.
    struct Actions {
        // The theme service's Select, with the index of the tapped row.
        std::function<void(int index)> SelectTheme;
        std::function<void()> ShowMenu;
    };

    static constexpr std::string_view StrikePrefKey = "zarvek_strike2";
    static constexpr std::string_view FxPrefKey = "zarvek_fx";
    // Seconds between two plays of the effect miniature.
    static constexpr float PreviewPeriod = 1.6f;

    // Reads and clamps the stored strike style and capture effect. `host` runs the controls'
    // press feedback and lends its scheduler to the preview loop's own host; it, the kit,
    // the renderer, the particle service, the set's sprites and the platform services must
    // outlive the screen. Builds nothing.
    SettingsScreen(UiKit& ui, Platform::RoutineHost& host, ThemeGetter theme, std::function<int()> themeIndex,
                   Actions act, const Services::StrikeRenderer& strike, Services::CaptureFxService& fx,
                   const Services::SpriteSet& s, std::shared_ptr<HookList> reskinHooks,
                   const ScreenPlatform& platform);
    SettingsScreen(const SettingsScreen&) = delete;
    SettingsScreen& operator=(const SettingsScreen&) = delete;

    // Builds "Settings" under root, starts the preview loop and returns the panel.
    Platform::Node& Build(Platform::Node& root);
    Platform::Node* PanelObject() const { return _panel.Get(); }

    Services::StrikeStyle Strike() const { return _strikeStyle; }
    Services::CaptureFx Fx() const { return _captureFx; }
    Services::Theme T() const { return _theme(); }
    bool IsPreviewLooping() const { return _previewLoop.IsRunning(); }

    // Repaints the theme rows (the current one highlighted) and rebuilds both previews.
    void ApplyTheme();
    // Portrait: the blocks in one centred column. Landscape: themes on the left, strike and
    // effect on the right, the sound header across both and the two levels side by side;
    // the columns narrow on landscape windows too narrow for them (a square one). Either way
    // the blocks shrink together where the window is too short for them.
    void ApplyLayout(bool landscape);

    // Steps the choice by dir (-1 or +1), wrapping around, stores it and refreshes its preview.
    void CycleStrike(int dir);
    void CycleFx(int dir);

    void RefreshStrikePreview();
    void RefreshFxName();
    void PlayFxPreview();

    // Width of each landscape column: 500, or less where a stack this wide could not hold
    // two such columns apart.
    static float LandscapeColumnWidth(float stackWidth);

    // 100 x value rounded to the nearest integer (halves to even), then "%".
    static std::string PercentText(float value);

private:
    // Scales the stack about its top edge so its blocks end above the back button.
    void FitStack();

    // Section: building.
    Platform::Node& MakeBlock(const char* name, Platform::Node& stack);
    Platform::Label& SectionHeader(Platform::Node& parent, const std::string& text);
    void BuildThemeRows(Platform::Node& parent);
    void BuildStrikeRow(Platform::Node& parent);
    void BuildFxRow(Platform::Node& parent);
    // A row with a preview box between two arrows and a caption under it.
    Platform::Node& PreviewRow(Platform::Node& parent, const char* rowName, float height, float arrowY,
                               const char* boxName, float boxTop, const char* captionName,
                               std::function<void(int)> cycle);
    void ArrowBtn(Platform::Node& parent, bool left, float cy, std::function<void()> onClick);
    void BuildAudioRow(Platform::Node& parent, const std::string& label, std::string_view volKey,
                       bool isMusic, float def);

    // Section: previews.
    void DrawFxBase(Platform::Color col, float cell, Platform::Vector2 center);
    Platform::Routine FxPreviewLoop();

    UiKit& _ui;
    Platform::RoutineHost& _host;
    ThemeGetter _theme;
    std::function<int()> _themeIndex;
    Actions _act;
    const Services::StrikeRenderer& _strike;
    Services::CaptureFxService& _fx;
    Services::SpriteSet::SpritePtr _bar;
    Services::SpriteSet::SpritePtr _disc;
    Services::SpriteSet::PieceMap _xS;
    Services::SpriteSet::PieceMap _oS;
    // The application's shared list; this screen repaints in ApplyTheme and adds nothing to it.
    std::shared_ptr<HookList> _reskinHooks;
    ScreenPlatform _platform;

    Services::StrikeStyle _strikeStyle = Services::StrikeStyle::Dissolve;
    Services::CaptureFx _captureFx = Services::CaptureFx::FullJuice;

    Platform::Handle<Platform::Node> _panel;
    std::vector<Platform::Handle<Platform::Image>> _setRowBg;
    std::vector<Platform::Handle<Platform::Label>> _setRowName;
    std::vector<Platform::Handle<Platform::Image>> _setRowBar;
    std::vector<Platform::Handle<Platform::LayoutElement>> _themeRowLE;
    Platform::Handle<Platform::Node> _strikePreview;
    Platform::Handle<Platform::Node> _fxPreview;
    Platform::Handle<Platform::Label> _strikeNameText;
    Platform::Handle<Platform::Label> _fxNameText;
    Platform::Handle<Platform::Label> _audioHeaderText;
    Platform::Handle<Platform::Node> _bThemes;
    Platform::Handle<Platform::Node> _bStrike;
    Platform::Handle<Platform::Node> _bFx;
    Platform::Handle<Platform::Node> _bAudioHdr;
    Platform::Handle<Platform::Node> _bMusic;
    Platform::Handle<Platform::Node> _bSfx;
    Platform::Handle<Platform::Node> _stack;
    Platform::Handle<Platform::VerticalLayoutGroup> _stackVlg;
    Platform::Handle<Platform::Node> _backBtn;

    // Last, so it goes first when the screen is destroyed and the loop never outlives the
    // fields it reads.
    Platform::RoutineHost _previewHost;
    Platform::RoutineHandle _previewLoop;
};

} // namespace Zarvek::Client::UI
