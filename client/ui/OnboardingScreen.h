#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "client/services/SpriteSet.h"
#include "client/services/StrikeStyle.h"
#include "client/services/Theme.h"
#include "client/ui/ScreenPlatform.h"
#include "client/ui/ThemeGetter.h"
#include "platform/base/Vector2.h"
#include "platform/scene/Handle.h"

namespace Zarvek::Platform {
class Label;
class Node;
} // namespace Zarvek::Platform

namespace Zarvek::Client::Services {
class StrikeRenderer;
}

namespace Zarvek::Client::UI {

class UiKit;

// The five-step introduction to the rules, shown on the very first start and whenever the
// player asks for it from the menu. Each step has a title, a short text and a picture: a
// row of board cells with pieces, on two steps struck through in the player's current
// strike style and labelled with the points the strike scores. The player pages forward or
// skips; both ways end by remembering in the preference store that the introduction was
// seen and handing back to the application. Built once, hidden; every Show starts over.
class OnboardingScreen {
public:
    using StrikeStyleGetter = std::function<Services::StrikeStyle()>;

    // The callbacks the application binds: its fade-in, and its show-menu step.
    struct Actions {
        std::function<void(Platform::Node& node, float seconds)> FadeIn;
        std::function<void()> Finish;
    };

    static constexpr std::string_view PrefKey = "zarvek_onboarded";
    static constexpr float FadeSeconds = 0.18f;

    // The steps, as five parallel tables indexed by step: title, text, picture, strike count
    // and score. A picture has one character per cell: 'X' and 'O' are pieces, anything else
    // an empty cell; the first ONB_STRIKE cells are struck (a line is drawn from two on) and
    // a non-empty ONB_SCORE is shown beside the row.
    static constexpr std::array<std::string_view, 5> ONB_TITLE{"Это не крестики-нолики", "Твой ход", "Захват",
                                                               "Комбо", "Готов!"};
    static constexpr std::array<std::string_view, 5> ONB_TEXT{
        "Цель — набрать больше очков, чем соперник. Не «три в ряд», а счёт.",
        "Ставь свой знак на пустую клетку. Игроки ходят по очереди.",
        "Три свои подряд — зачёркиваются и дают очко.",
        "Замкни линию через чужие фигуры — очков намного больше! Иногда выбираешь, что зачеркнуть.",
        "Поле заполнится — победит тот, у кого больше очков. Удачи!"};
    static constexpr std::array<std::string_view, 5> ONB_SPEC{"XO", ".X.", "XXX", "XXXOO", "XOXOX"};
    static constexpr std::array<int, 5> ONB_STRIKE{0, 0, 3, 5, 0};
    static constexpr std::array<std::string_view, 5> ONB_SCORE{"", "", "+1", "+6", ""};
    static constexpr int StepCount = static_cast<int>(ONB_TITLE.size());

    // The picture's cell size for a row of `cells` cells in an area of `area` units: at most
    // 108, small enough for the row and the score beside it to fit.
    static float CellSizeFor(int cells, Platform::Vector2 area);

    // The kit, the set's sprites, the strike renderer and the platform services must outlive
    // the screen. Builds nothing.
    OnboardingScreen(UiKit& ui, ThemeGetter theme, const Services::SpriteSet& s,
                     const Services::StrikeRenderer& strike, StrikeStyleGetter strikeStyle, Actions act,
                     const ScreenPlatform& platform);
    OnboardingScreen(const OnboardingScreen&) = delete;
    OnboardingScreen& operator=(const OnboardingScreen&) = delete;

    // Builds "Onboard" under root, inactive, and returns it.
    Platform::Node& Build(Platform::Node& root);
    Platform::Node* PanelObject() const { return _panel.Get(); }
    int CurrentStep() const { return _step; }

    // Brings the panel to the front at the first step and fades it in.
    void Show();
    void ApplyLayout(bool landscape);

private:
    Services::Theme T() const { return _theme(); }
    void Advance();
    void Finish();
    void RenderStep();
    void Illustration(std::string_view spec, int strikeN, std::string_view score);
    // Anchors x from x0 to x1 at height y, keeping pivot, size and position.
    static void AnchorAtHeight(Platform::Node* node, float x0, float x1, float y);

    UiKit& _ui;
    ThemeGetter _theme;
    Services::SpriteSet::PieceMap _xS;
    Services::SpriteSet::PieceMap _oS;
    Services::SpriteSet::SpritePtr _disc;
    const Services::StrikeRenderer& _strike;
    StrikeStyleGetter _strikeStyle;
    Actions _act;
    ScreenPlatform _platform;

    Platform::Handle<Platform::Node> _panel;
    Platform::Handle<Platform::Node> _illus;
    Platform::Handle<Platform::Node> _dots;
    Platform::Handle<Platform::Node> _obtns;
    Platform::Handle<Platform::Label> _title;
    Platform::Handle<Platform::Label> _text;
    Platform::Handle<Platform::Label> _nextLabel;
    int _step = 0;
};

} // namespace Zarvek::Client::UI
