#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "client/services/SpriteSet.h"
#include "client/services/Theme.h"
#include "client/ui/HookList.h"
#include "client/ui/ScreenPlatform.h"
#include "client/ui/ThemeGetter.h"
#include "core/Difficulty.h"
#include "platform/gfx/Sprite.h"
#include "platform/scene/Handle.h"

namespace Zarvek::Platform {
class Button;
class Image;
class Label;
class Node;
} // namespace Zarvek::Platform

namespace Zarvek::Client::UI {

class UiKit;

// The home screen: the logo (an X and an O over a soft glow) and title, the tagline, the
// win tally of both sides, and the buttons that start a two-player game on this device,
// open the online lobby or start a game against the bot at one of three levels (the middle
// one highlighted as recommended); a gear in the top-right corner opens the settings and a
// "?" in the top-left corner replays the onboarding. Built once; the application shows and
// hides its panel, re-lays it out on orientation changes, repaints it on theme changes and
// refreshes the tally whenever it shows the menu. It reaches the application only through
// its Actions.
class MenuScreen {
public:
    // The callbacks the application binds to its own steps.
    struct Actions {
        // A local game; vsAi false is two players on one device (the level is then ignored).
        std::function<void(bool vsAi, Core::Difficulty diff)> StartGame;
        std::function<void()> ShowLobby;
        std::function<void()> ShowOnboarding;
        std::function<void()> ShowSettings;
    };

    static constexpr std::string_view KWinsX = "zarvek_wins_x";
    static constexpr std::string_view KWinsO = "zarvek_wins_o";
    // The display font of the title; without it the title keeps the kit font in bold.
    static constexpr std::string_view TitleFont = "Righteous-Regular";

    // Keeps the set's X and O pieces, Glow and Gear; the kit, the set's sprites, the hook
    // list and the platform services must outlive the screen. Builds nothing.
    MenuScreen(UiKit& ui, ThemeGetter theme, const Services::SpriteSet& s,
               std::shared_ptr<HookList> reskinHooks, Actions act, const ScreenPlatform& platform);
    MenuScreen(const MenuScreen&) = delete;
    MenuScreen& operator=(const MenuScreen&) = delete;

    // Builds "Menu" under root and returns it.
    Platform::Node& Build(Platform::Node& root);
    Platform::Node* PanelObject() const { return _panel.Get(); }

    // Repaints the logo pieces, the glow (dark themes only) and the gear icon.
    void ApplyTheme();
    // Places the brand and action blocks side by side in landscape (shrunk to fit below
    // 16:9); in portrait one above the other, the logo growing and the buttons rising on
    // taller screens.
    void ApplyLayout(bool landscape);
    // Rewrites the win tally from the stored counts.
    void RefreshStats();

    // The landscape blocks' scale factor for a panel this wide: 1 from 16:9 on, less on
    // narrower landscape windows.
    static float LandscapeFit(float panelWidth);

    // Where the logo block stands in portrait: its anchor height as a fraction of the panel
    // and its scale.
    struct PortraitBrand {
        float anchorY;
        float scale;
    };
    // The wished-for anchor and scale, kept clear of the buttons' top and of the top edge on
    // a panel this high.
    static PortraitBrand FitPortraitBrand(float height, float anchorY, float scale, float actionsTop);

private:
    using SpritePtr = std::shared_ptr<const Platform::Sprite>;

    Services::Theme T() const { return _theme(); }
    void BuildBrand(Platform::Node& panel);
    void BuildActions(Platform::Node& panel);
    void MarkRecommended(Platform::Button& button);
    void HelpButton(Platform::Node& parent);
    Platform::Image& GearButton(Platform::Node& parent);
    // A rounded Surface2 square in a top corner with press feedback, for the gear and help.
    Platform::Button& CornerButton(const char* name, Platform::Node& parent, float anchorX, float x);

    UiKit& _ui;
    ThemeGetter _theme;
    Services::SpriteSet::PieceMap _xS;
    Services::SpriteSet::PieceMap _oS;
    SpritePtr _glow;
    SpritePtr _gear;
    Actions _act;
    std::shared_ptr<HookList> _reskinHooks;
    ScreenPlatform _platform;

    Platform::Handle<Platform::Node> _panel;
    Platform::Handle<Platform::Image> _logoX;
    Platform::Handle<Platform::Image> _logoO;
    Platform::Handle<Platform::Image> _logoGlow;
    Platform::Handle<Platform::Image> _gearIcon;
    Platform::Handle<Platform::Label> _statsLabel;
    Platform::Handle<Platform::Node> _brand;
    Platform::Handle<Platform::Node> _actions;
};

} // namespace Zarvek::Client::UI
