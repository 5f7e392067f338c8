#pragma once

#include <functional>
#include <string>

#include "client/ui/ThemeGetter.h"
#include "platform/scene/Handle.h"

namespace Zarvek::Platform {
class Image;
class Label;
class Node;
} // namespace Zarvek::Platform

namespace Zarvek::Client::UI {

class UiKit;

// A small question over a dimmed screen before a step that cannot be undone: a card with a
// title, a line of detail and two kit buttons, the one that goes ahead (primary) and the one
// that stays (secondary). Either button hides it; only the first calls back. Built hidden
// under the screen that asks; Show brings it to the front with the texts of the question.
class ConfirmOverlay {
public:
    // The kit must outlive the overlay. Builds nothing.
    ConfirmOverlay(UiKit& ui, ThemeGetter theme);
    ConfirmOverlay(const ConfirmOverlay&) = delete;
    ConfirmOverlay& operator=(const ConfirmOverlay&) = delete;

    // Builds "Confirm" under parent, switched off: "Card" with "CTitle", "CText" and the
    // row "CBtns" of "Btn_" + go and "Btn_" + stay.
    void Build(Platform::Node& parent, const std::string& go, const std::string& stay);

    Platform::Node* Panel() const { return _panel.Get(); }
    bool IsVisible() const;
    void Show(const std::string& title, const std::string& text, std::function<void()> onGo);
    // Hides without calling back (the question no longer applies).
    void Hide();
    // The card in the current theme; the veil stays the same in every theme.
    void ApplyTheme();

private:
    void Go();

    UiKit& _ui;
    ThemeGetter _theme;
    std::function<void()> _onGo;
    Platform::Handle<Platform::Node> _panel;
    Platform::Handle<Platform::Image> _cardImage;
    Platform::Handle<Platform::Label> _title;
    Platform::Handle<Platform::Label> _text;
};

} // namespace Zarvek::Client::UI
